#include "gui/search/SearchRun.h"

#include "core/app/TallowfinApp.h"
#include "core/search/SearchFlow.h"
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

bool g_bRunning = false;

// Asks the questions of a run on the window's thread and waits for the answer.
class CThreadPrompt : public IPrompt {
public:
    explicit CThreadPrompt(IPrompt& target) : m_Target(target) {}
    int Ask(const std::string& text, Buttons buttons, Icon icon, const std::string& caption) override {
        int answer = IDCANCEL;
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
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Repaints and the run's own questions, but no input for the windows meanwhile.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    app.SetPrompt(original);
    g_bRunning = false;
    return result;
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
        int RunEngine(CSearchEngine& engine, SearchMode mode) override { return gui::RunEngine(engine, mode); }
        bool RefineAtThreshold() override { return ThresholdDialog(m_pOwner) == kThresholdRefine; }

    private:
        CSearchContext& m_Context;
        const std::string& m_strExpression;
        QWidget* m_pOwner;
    } front(context, expression, owner);

    CSearchRequest request;
    request.m_strExpression = expression;
    request.m_strFullTextPart = fullText;
    request.m_bAlwaysCheck = page == 2;
    const CSearchOutcome outcome = RunSearchFlow(context.m_Engine, *app.m_pCurLibrary, request, front);
    switch (outcome.m_End) {
        case SearchRunEnd::Performed: app.m_Search.m_bSearchPerformed = true; break;
        case SearchRunEnd::Refine: app.m_bRefineSearch = true; break;
        case SearchRunEnd::Fatal: context.m_bFatal = true; break;
        case SearchRunEnd::Counted:
        case SearchRunEnd::NotRun: break;
    }
}

}  // namespace tallowfin::gui
