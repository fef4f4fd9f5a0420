/*
 * Carries out a search in two engine runs, one that counts the matches and one that verifies them.
 * RunPageSearch calls RunEngine for both, and RunEngine moves the work to a thread while a local
 * event loop keeps the window painting. For that time the application's prompt is replaced by one
 * that passes questions to the window's thread. The outcome is left in the search state and the
 * context.
 */
#include "gui/search/SearchRun.h"

#include "core/app/TallowfinApp.h"
#include "core/search/SearchExpression.h"
#include "core/search/SearchStart.h"
#include "gui/frame/MainFrame.h"
#include "gui/results/MyListView.h"
#include "gui/results/wordproc/TallowfinView.h"
#include "gui/search/SearchSetupSheet.h"
#include "gui/search/ThresholdDlg.h"

#include <QApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <thread>

namespace tallowfin::gui {

namespace {

// Set and cleared by RunEngine on the calling thread, never by the worker, so it needs no lock as
// long as its readers are on that thread too.
bool g_bRunning = false;

// Asks the questions of a run on the window's thread and waits for the answer.
class CThreadPrompt : public IPrompt {
public:
    explicit CThreadPrompt(IPrompt& target) : m_Target(target) {}
    int Ask(const std::string& text, Buttons buttons, Icon icon, const std::string& caption) override {
        int answer = IDCANCEL;
        // The worker blocks until the question is answered, which keeps the captured references
        // valid. Calling this on the window's own thread would deadlock.
        QMetaObject::invokeMethod(
            qApp, [&] { answer = m_Target.Ask(text, buttons, icon, caption); }, Qt::BlockingQueuedConnection);
        return answer;
    }

private:
    IPrompt& m_Target;
};

// The wait cursor for as long as the object lives.
struct CWaitCursor {
    CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

bool SearchRunning() { return g_bRunning; }

int RunEngine(CSearchEngine& engine, SearchMode mode) {
    if (g_bRunning) return -1;
    g_bRunning = true;
    CTallowfinApp& app = engine.App();
    IPrompt& original = app.Prompt();
    CThreadPrompt prompt(original);
    app.SetPrompt(prompt);
    int result = -1;
    QEventLoop loop;
    std::thread worker([&] {
        result = engine.Run(mode);
        // The quit is queued, not called directly: a worker that finishes before loop.exec()
        // starts would otherwise quit a loop not yet running, and exec() would then never return.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Repaints and the run's own questions, but no input for the windows meanwhile.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Joining comes after the loop, which must run to answer the worker's questions. After it,
    // result can be read and the local prompt is no longer in use, so the original can return.
    worker.join();
    app.SetPrompt(original);
    g_bRunning = false;
    return result;
}

void RunPageSearch(CSearchContext& context, int page, const std::string& fullText, const std::string& expression,
                   QWidget* owner) {
    CTallowfinApp& app = context.m_App;
    CSearchEngine& engine = context.m_Engine;
    CSearchState& state = app.m_Search;
    CWaitCursor wait;

    if (engine.CloseFiles() != 1) {
        app.Prompt().Show(std::string("Problem closing Tallowfin work files.\n") + "Close the program and try again.");
        context.m_bFatal = true;
        return;
    }
    // Stale results are not shown while the search runs.
    if (context.m_pFrame && context.m_pFrame->CurrentView() == context.m_pFrame->FilesView())
        context.m_pFrame->ShowView(context.m_pFrame->DocView());

    state.m_strExpression = expression;
    if (!engine.ParseSearchExpression(expression)) {
        app.Prompt().Show(std::string("Improper search criteria.\n") + "Try again.");
        return;
    }
    // Only an expression that parsed reaches the history.
    RememberSearch(app, expression);

    // A count run that fails (its message shown) ends the search on every page.
    if (RunEngine(engine, SearchMode::Count) < 0) return;
    const bool checked = page == 2 || IsRefinable(fullText, expression);
    if (checked && app.m_pCurLibrary &&
        ThresholdExceeded(*app.m_pCurLibrary, engine.MatchedCount(), engine.FileItemCount())) {
        // Refine leaves before the verify run with the search-performed flag still false, so
        // SearchCommand shows the sheet again instead of results.
        if (ThresholdDialog(owner) == kThresholdRefine) {
            app.m_bRefineSearch = true;
            return;
        }
    }
    if (RunEngine(engine, SearchMode::Verify) < 0) {
        app.Prompt().Show(std::string("Could not access one or more of the document files.\n") +
                          "Correct the problem and try again.");
        context.m_bFatal = true;
        return;
    }
    state.m_bSearchPerformed = true;
}

}  // namespace tallowfin::gui
