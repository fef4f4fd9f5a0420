/*
 * Carries a search from the command to the Files view and owns the engines behind what is shown. A
 * new engine waits in m_pNext while one sheet after another is run; finding files moves it to
 * m_pEngine, while Cancel or a fatal end deletes it. A search of several Libraries gathers in the
 * command's context instead and moves to m_pSeveral at the end. The Files view is handed plain
 * pointers to what the holder owns, so it is cleared before an old result is destroyed and set
 * again once the new one is in place.
 */
#include "gui/search/SearchCommand.h"

#include "core/app/TallowfinApp.h"
#include "core/search/SearchEngine.h"
#include "core/search/SearchFlow.h"
#include "core/search/SearchStart.h"
#include "core/results/LibrariesSearch.h"
#include "gui/library/LibraryChoice.h"
#include "gui/frame/MainFrame.h"
#include "gui/results/MyListView.h"
#include "gui/results/wordproc/TallowfinView.h"
#include "gui/app/WorkerRun.h"
#include "gui/search/SearchRun.h"
#include "gui/search/SearchSetupSheet.h"

namespace tallowfin::gui {

CSearchHolder::CSearchHolder(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("searchHolder")); }

// Defined here, where the engine and result types are complete, because the header only
// forward-declares what the unique_ptr members delete.
CSearchHolder::~CSearchHolder() = default;

CSearchEngine* CSearchHolder::Engine() const {
    // Promotion leaves either m_pEngine or m_pSeveral set, not both. With the ends NotRun,
    // Performed, Performed, the second search's engine is returned; with none Performed, null.
    if (m_pEngine || !m_pSeveral) return m_pEngine.get();
    for (const CLibrarySearch& search : m_pSeveral->m_Searches)
        if (search.m_Outcome.m_End == SearchRunEnd::Performed) return search.m_pEngine.get();
    return nullptr;
}

void CSearchHolder::Release(CMainFrame* frame) {
    if (frame && frame->FilesView()) frame->FilesView()->SetSearchEngine(nullptr);
    m_pEngine.reset();
    m_pSeveral.reset();
    m_Libraries.clear();
}

CSearchEngine* CSearchHolder::Create(CTallowfinApp& app) {
    // A pending engine left from earlier is destroyed by this assignment, after the new one has
    // been constructed.
    m_pNext = std::make_unique<CSearchEngine>(app);
    if (m_pNext->Create() != 1) m_pNext.reset();
    return m_pNext.get();
}

void CSearchHolder::Discard() { m_pNext.reset(); }

void CSearchHolder::Promote(CMainFrame* frame) {
    if (!m_pNext) return;
    if (frame && frame->FilesView()) frame->FilesView()->SetSearchEngine(nullptr);
    m_pSeveral.reset();
    // Only ownership moves: the pointer that Create returned stays valid. The earlier engine is
    // destroyed here, after the view has let go of it.
    m_pEngine = std::move(m_pNext);
    m_Libraries = {m_pEngine->App().m_strCurLibraryName};
}

void CSearchHolder::PromoteSeveral(CLibrariesResult result, std::vector<std::string> names, CMainFrame* frame) {
    if (frame && frame->FilesView()) frame->FilesView()->SetSearchEngine(nullptr);
    m_pEngine.reset();
    m_pNext.reset();
    m_pSeveral = std::make_unique<CLibrariesResult>(std::move(result));
    m_Libraries = std::move(names);
}

int SearchCommand(CTallowfinApp& app, CSearchHolder& holder, CMainFrame* frame, QWidget* owner) {
    if (WorkerRunning()) return 1;  // one search at a time
    if (frame && frame->m_fnHideFormatBars) frame->m_fnHideFormatBars(*frame);
    // Several Libraries: each is checked and opened when OK searches it, and one that
    // cannot be searched is left out after its message.
    const std::vector<CLibrary*> chosen = ChosenLibraries(app);
    const bool several = chosen.size() >= 2;
    CSearchEngine* engine = nullptr;
    if (!several) {
        if (!SearchReadinessCheck(app)) return 0;
        engine = holder.Create(app);
        if (!engine) return 0;
    }
    // Until the new search finds files, the shown result stays.
    auto keepShown = [&holder] { holder.Discard(); };
    if (frame) {
        app.m_nResultsView = 0;
        if (frame->CurrentView() != frame->FilesView()) frame->DocView()->NewDocument();
    }
    CSearchState& state = app.m_Search;
    state.m_bFirstDisplay = true;
    app.LogFormat("\nSEARCHSCREEN");

    CSearchContext context{app, engine, frame};
    if (several) context.m_Libraries = chosen;
    for (;;) {
        if (context.m_bFatal) return keepShown(), 0;
        // Cleared before each sheet, so that a true value after exec() comes from this sheet's OK
        // and not from an earlier one.
        state.m_bSearchPerformed = false;
        CSearchSetupSheet sheet(context, owner);
        if (sheet.exec() != QDialog::Accepted) return keepShown(), 1;
        if (context.m_bFatal) return keepShown(), 0;
        if (state.m_bSearchPerformed) {
            app.m_bRefineSearch = false;
            app.LogFormat("\n\nSelected file count = %d", context.ResultCount());
            if (context.ResultCount() > 0) break;
            app.Prompt().Show(kNoMatchText);
        } else if (context.ResultCount() == 0) {
            app.m_bRefineSearch = false;
        }
        state.m_bFirstDisplay = false;
    }
    if (several) {
        std::vector<std::string> names;
        for (const CLibrary* lib : chosen) names.push_back(lib->m_strName);
        holder.PromoteSeveral(std::move(context.m_Several), std::move(names), frame);
    } else {
        holder.Promote(frame);
    }
    if (frame) {
        frame->m_Flags.m_bRefine = IsRefinable(FullTextPartOf(state.m_strExpression), state.m_strExpression);
        frame->m_Flags.m_bFiles = true;
        // The engine pointer still holds after Promote, but the result of several Libraries was
        // moved out of the context, so it is fetched from the holder.
        if (several) frame->FilesView()->SetLibrariesResult(holder.Several());
        else frame->FilesView()->SetSearchEngine(engine);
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
        // The name lists are compared in order: A, B against B, A would count as a different
        // choice and drop the result.
        if (holder->Engine() && holder->LibraryNames() == ChosenLibraryNames(f.App())) return false;
        holder->Release(&f);
        f.App().m_bRefineSearch = false;
        return true;
    };
    frame.m_fnSearchCounts = [holder](int& results, int& fileItems) {
        const CSearchEngine* engine = holder->Engine();
        // False leaves both counts as the caller had them; the engine's counts are not read while
        // a worker runs.
        if (!engine || WorkerRunning()) return false;
        if (const CLibrariesResult* several = holder->Several()) {
            results = static_cast<int>(several->m_List.size());
            fileItems = 0;
            // Two performed searches with 3 and 5 file items give 8; a Library whose search ended
            // otherwise adds nothing.
            for (const CLibrarySearch& search : several->m_Searches)
                if (search.m_Outcome.m_End == SearchRunEnd::Performed) fileItems += search.m_pEngine->FileItemCount();
            return true;
        }
        results = engine->ResultCount();
        fileItems = engine->FileItemCount();
        return true;
    };
}

CSearchHolder* SearchHolderOf(CMainFrame& frame) { return frame.findChild<CSearchHolder*>(QStringLiteral("searchHolder")); }

}  // namespace tallowfin::gui
