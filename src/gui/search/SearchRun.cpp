#include "gui/search/SearchRun.h"

#include "core/app/TallowfinApp.h"
#include "core/search/SearchFlow.h"
#include "gui/app/WorkerRun.h"
#include "gui/frame/MainFrame.h"
#include "gui/results/MyListView.h"
#include "gui/results/wordproc/TallowfinView.h"
#include "gui/search/SearchSetupSheet.h"
#include "gui/search/ThresholdDlg.h"

#include <QApplication>

namespace tallowfin::gui {

namespace {

// The wait cursor for as long as the object lives.
struct CWaitCursor {
    CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

int CSearchContext::ResultCount() const {
    if (m_Libraries.size() >= 2) return static_cast<int>(m_Several.m_List.size());
    return m_pEngine ? m_pEngine->ResultCount() : 0;
}

int RunEngine(CSearchEngine& engine, SearchMode mode) {
    return RunOnWorker(engine.App(), [&] { return engine.Run(mode); }, false);
}

void RunPageSearch(CSearchContext& context, int page, const std::string& fullText, const std::string& expression,
                   QWidget* owner) {
    CTallowfinApp& app = context.m_App;
    CWaitCursor wait;
    if (!app.m_pCurLibrary) {  // the Search command's readiness check selected one
        context.m_bFatal = true;
        return;
    }

    // The page's side of the run: the view switch, the worker thread, the dialog.
    class CPageFront : public ISearchFront {
    public:
        CPageFront(CSearchContext& context, const std::string& expression, QWidget* owner)
            : m_Context(context), m_strExpression(expression), m_pOwner(owner) {}
        void FilesClosed() override {
            // The shown result stays in view until this search replaces it.
            m_Context.m_App.m_Search.m_strExpression = m_strExpression;
        }
        int RunEngine(CSearchEngine& engine, SearchMode mode) override {
            m_pCounted = &engine;
            return gui::RunEngine(engine, mode);
        }
        // The counts of the engine whose count run reached the threshold (of several
        // Libraries, the one searched last).
        bool RefineAtThreshold() override {
            const CSearchEngine& engine = m_pCounted ? *m_pCounted : *m_Context.m_pEngine;
            return ThresholdDialog(m_pOwner, engine.MatchedCount(), engine.FileItemCount()) == kThresholdRefine;
        }

    private:
        CSearchContext& m_Context;
        const CSearchEngine* m_pCounted = nullptr;
        const std::string& m_strExpression;
        QWidget* m_pOwner;
    } front(context, expression, owner);

    CSearchRequest request;
    request.m_strExpression = expression;
    request.m_strFullTextPart = fullText;
    request.m_bAlwaysCheck = page == 2;
    CSearchOutcome outcome;
    if (context.m_Libraries.size() >= 2) {
        // The earlier OK's engines go before the new ones open.
        context.m_Several = CLibrariesResult();
        context.m_Several = SearchLibraries(app, context.m_Libraries, request, front, app.m_strPathTitle != "P");
        outcome.m_End = context.m_Several.m_End;
    } else {
        outcome = RunSearchFlow(*context.m_pEngine, *app.m_pCurLibrary, request, front);
    }
    switch (outcome.m_End) {
        case SearchRunEnd::Performed: app.m_Search.m_bSearchPerformed = true; break;
        case SearchRunEnd::Refine: app.m_bRefineSearch = true; break;
        case SearchRunEnd::Fatal: context.m_bFatal = true; break;
        case SearchRunEnd::Counted:
        case SearchRunEnd::NotRun: break;
    }
}

}  // namespace tallowfin::gui
