#include "gui/search/SearchCommand.h"

#include "core/app/TallowfinApp.h"
#include "core/search/SearchEngine.h"
#include "core/search/SearchFlow.h"
#include "core/search/SearchStart.h"
#include "gui/frame/MainFrame.h"
#include "gui/results/MyListView.h"
#include "gui/results/wordproc/TallowfinView.h"
#include "gui/app/WorkerRun.h"
#include "gui/search/SearchRun.h"
#include "gui/search/SearchSetupSheet.h"

namespace tallowfin::gui {

CSearchHolder::CSearchHolder(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("searchHolder")); }

CSearchHolder::~CSearchHolder() = default;

void CSearchHolder::Release(CMainFrame* frame) {
    if (frame && frame->FilesView()) frame->FilesView()->SetSearchEngine(nullptr);
    m_pEngine.reset();
    m_strLibrary.clear();
}

CSearchEngine* CSearchHolder::Create(CTallowfinApp& app) {
    m_pNext = std::make_unique<CSearchEngine>(app);
    if (m_pNext->Create() != 1) m_pNext.reset();
    return m_pNext.get();
}

void CSearchHolder::Discard() { m_pNext.reset(); }

void CSearchHolder::Promote(CMainFrame* frame) {
    if (!m_pNext) return;
    if (frame && frame->FilesView()) frame->FilesView()->SetSearchEngine(nullptr);
    m_pEngine = std::move(m_pNext);
    m_strLibrary = m_pEngine->App().m_strCurLibraryName;
}

int SearchCommand(CTallowfinApp& app, CSearchHolder& holder, CMainFrame* frame, QWidget* owner) {
    if (WorkerRunning()) return 1;  // one search at a time
    if (frame && frame->m_fnHideFormatBars) frame->m_fnHideFormatBars(*frame);
    if (!SearchReadinessCheck(app)) return 0;
    CSearchEngine* engine = holder.Create(app);
    if (!engine) return 0;
    // Until the new search finds files, the shown result stays.
    auto keepShown = [&holder] { holder.Discard(); };
    if (frame) {
        app.m_nResultsView = 0;
        if (frame->CurrentView() != frame->FilesView()) frame->DocView()->NewDocument();
    }
    CSearchState& state = app.m_Search;
    state.m_bFirstDisplay = true;
    app.LogFormat("\nSEARCHSCREEN");

    CSearchContext context{app, *engine, frame};
    for (;;) {
        if (context.m_bFatal) return keepShown(), 0;
        state.m_bSearchPerformed = false;
        CSearchSetupSheet sheet(context, owner);
        if (sheet.exec() != QDialog::Accepted) return keepShown(), 1;
        if (context.m_bFatal) return keepShown(), 0;
        if (state.m_bSearchPerformed) {
            app.m_bRefineSearch = false;
            app.LogFormat("\n\nSelected file count = %d", engine->ResultCount());
            if (engine->ResultCount() > 0) break;
            app.Prompt().Show(kNoMatchText);
        } else if (engine->ResultCount() == 0) {
            app.m_bRefineSearch = false;
        }
        state.m_bFirstDisplay = false;
    }
    holder.Promote(frame);
    if (frame) {
        frame->m_Flags.m_bRefine = IsRefinable(FullTextPartOf(state.m_strExpression), state.m_strExpression);
        frame->m_Flags.m_bFiles = true;
        frame->FilesView()->SetSearchEngine(engine);
        frame->OnFiles();
    }
    return 1;
}

void InstallSearchHooks(CMainFrame& frame) {
    auto* holder = new CSearchHolder(&frame);
    frame.m_fnSearch = [holder](CMainFrame& f) { return SearchCommand(f.App(), *holder, &f, &f); };
    // A Library selection: the earlier Library's engine and its result go, so no view
    // shows them or steps through their hits any more; a refine would extend a search
    // of the other Library.
    frame.m_fnResetSearch = [holder](CMainFrame& f) {
        if (holder->Engine() && holder->LibraryName() == f.App().m_strCurLibraryName) return false;
        holder->Release(&f);
        f.App().m_bRefineSearch = false;
        return true;
    };
    frame.m_fnSearchCounts = [holder](int& results, int& fileItems) {
        const CSearchEngine* engine = holder->Engine();
        if (!engine || WorkerRunning()) return false;
        results = engine->ResultCount();
        fileItems = engine->FileItemCount();
        return true;
    };
}

CSearchHolder* SearchHolderOf(CMainFrame& frame) { return frame.findChild<CSearchHolder*>(QStringLiteral("searchHolder")); }

}  // namespace tallowfin::gui
