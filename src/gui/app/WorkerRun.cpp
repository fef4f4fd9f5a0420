// Work on a worker thread.
#include "gui/app/WorkerRun.h"

#include "core/app/TallowfinApp.h"
#include "core/platform/Prompt.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>

#include <thread>

namespace tallowfin::gui {
namespace {

// RunOnWorker sets this before its thread starts and clears it after the join, both on the calling
// thread.
bool g_bRunning = false;

// Asks the questions of a run on the window's thread and waits for the answer.
class CThreadPrompt : public IPrompt {
public:
    explicit CThreadPrompt(IPrompt& target) : m_Target(target) {}
    int Ask(const std::string& text, Buttons buttons, Icon icon, const std::string& caption) override {
        // A blocking queued call to the thread it is made from would deadlock, so a question from
        // the window's thread is asked directly.
        if (QThread::currentThread() == qApp->thread()) return m_Target.Ask(text, buttons, icon, caption);
        int answer = IDCANCEL;
        QMetaObject::invokeMethod(
            qApp, [&] { answer = m_Target.Ask(text, buttons, icon, caption); }, Qt::BlockingQueuedConnection);
        return answer;
    }

private:
    IPrompt& m_Target;
};

}  // namespace

bool WorkerRunning() { return g_bRunning; }

int RunOnWorker(CTallowfinApp& app, const std::function<int()>& work, bool userInput) {
    if (g_bRunning) return -1;
    g_bRunning = true;
    IPrompt& original = app.Prompt();
    CThreadPrompt prompt(original);
    app.SetPrompt(prompt);
    int result = -1;
    QEventLoop loop;
    std::thread worker([&] {
        result = work();
        // The quit is queued because the work may end before loop.exec begins; a direct quit would
        // then be lost and the loop would not end.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(userInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    // The loop, the prompt and result are locals the worker refers to, so the thread must have
    // ended before they are read or destroyed.
    worker.join();
    app.SetPrompt(original);
    g_bRunning = false;
    return result;
}

}  // namespace tallowfin::gui
