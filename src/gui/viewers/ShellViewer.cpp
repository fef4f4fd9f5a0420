/*
 * Hands a file to the desktop's opener program and reports whether that program succeeded. Open
 * makes the path absolute, picks gio or else xdg-open, and passes the command to m_fnRun, which is
 * RunOpener unless a caller replaces it. RunOpener waits in a local event loop, so the window can
 * repaint while the opener runs.
 */
#include "gui/viewers/ShellViewer.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace tallowfin::gui {
namespace {

// The opener reports whether an application took the file; it returns at once after
// starting it. A limit keeps a hanging opener from holding the program.
constexpr int kOpenerLimitMs = 20000;

// True needs a normal exit with code 0 within the limits: 5 seconds to start, then kOpenerLimitMs
// to finish.
bool RunOpener(const QString& program, const QStringList& args, const QString& workDir) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    process.setWorkingDirectory(workDir);
    // Reads from standard input end at once, so the opener cannot wait for input there.
    process.setStandardInputFile(QProcess::nullDevice());
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    process.start();
    if (!process.waitForStarted(5000)) return false;
    limit.start(kOpenerLimitMs);
    // The process may have finished during waitForStarted; its quit would then have come before
    // the loop ran and had no effect, so the loop is entered only while the process is running.
    // User input is held back meanwhile, which keeps a second action from starting inside this
    // one.
    if (process.state() != QProcess::NotRunning) loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Still running here means the time limit ended the loop.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace

CShellLauncher::CShellLauncher() : m_fnRun(RunOpener) {}

bool CShellLauncher::Open(const QString& path) {
    const QFileInfo info(path);
    const QString workDir = info.absolutePath();
    // The opener runs in another working folder, where a relative path would point elsewhere.
    const QString file = info.absoluteFilePath();
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    // The result of gio is final: xdg-open is used when gio is not installed, not when gio fails.
    if (!gio.isEmpty()) return m_fnRun(gio, {QStringLiteral("open"), file}, workDir);
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgOpen.isEmpty()) return m_fnRun(xdgOpen, {file}, workDir);
    return false;
}

}  // namespace tallowfin::gui
