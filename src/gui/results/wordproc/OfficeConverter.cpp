/*
 * Converts an office file to rich text by running an external program and waiting for it in a
 * local event loop. Input copy, profile and output all lie in one temporary folder, which is
 * removed when the function returns. The loop ends when the process finishes, fails to start or
 * reaches the time limit, and the process state and output file then tell which case it was.
 */
#include "gui/results/wordproc/OfficeConverter.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

namespace tallowfin::gui {

QByteArray ConvertToRtf(const QString& program, const QString& path, int timeoutMs, QString& error) {
    QTemporaryDir work;  // private: created 0700 by QTemporaryDir
    if (!work.isValid()) {
        error = work.errorString();
        return {};
    }
    // The input is copied under a plain name, so the output's name is known and no
    // name of the user's can read as an option.
    const QString input = work.filePath(QStringLiteral("input.") + QFileInfo(path).suffix().toLower());
    if (!QFile::copy(path, input)) {
        error = QStringLiteral("cannot copy the file");
        return {};
    }
    const QString outDir = work.filePath(QStringLiteral("out"));
    QDir().mkpath(outDir);
    QProcess process;
    process.setProgram(program);
    // A profile of its own keeps the run apart from an office window the user has open.
    process.setArguments({QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(),
                          QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                          QStringLiteral("rtf"), QStringLiteral("--outdir"), outDir, input});
    process.setWorkingDirectory(work.path());
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A failed start sends no finished signal; other errors must not end the wait early.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) loop.quit();
    });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    process.start();
    limit.start(timeoutMs);
    // If the start has already failed, the loop would only wait out the limit. User input is held
    // back while it runs.
    if (process.state() != QProcess::NotRunning) loop.exec(QEventLoop::ExcludeUserInputEvents);
    QApplication::restoreOverrideCursor();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        // Waits for the killed process to end before its folder is removed.
        process.waitForFinished(5000);
        error = QStringLiteral("the conversion took too long");
        return {};
    }
    QFile out(QDir(outDir).filePath(QStringLiteral("input.rtf")));
    // A program that never started leaves no output file, so it is reported here too.
    if (process.exitStatus() != QProcess::NormalExit || !out.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("the office suite could not convert the file");
        return {};
    }
    return out.readAll();
}

}  // namespace tallowfin::gui
