/*
 * Runs the office suite as a child process and hands the converted document back as a file or as
 * bytes. ConvertWithOffice copies the input into a temporary folder, waits for the suite in a
 * local event loop under a time limit, then moves the output to the caller's folder. ConvertToRtf
 * wraps that call with a folder of its own and reads the file into memory.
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
namespace {

// Searches from the end, so the last useful line wins. Reading drains the process's error output,
// so a second call would find nothing.
QString LastErrorLine(QProcess& process) {
    const QList<QByteArray> lines = process.readAllStandardError().trimmed().split('\n');
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        // The launcher's note about Java says nothing about the conversion.
        if (!it->trimmed().isEmpty() && !it->contains("javaldx")) return QString::fromLocal8Bit(it->trimmed());
    return {};
}

}  // namespace

QString ConvertWithOffice(const QString& program, const QString& path, const QString& format, const QString& outDir,
                          int timeoutMs, QString& error) {
    if (program.isEmpty()) {
        error = QStringLiteral("no office suite (soffice) is installed");
        return {};
    }
    // The copy, the profile and the output all live in here. QTemporaryDir deletes it on every
    // return, so the result must be moved out first.
    QTemporaryDir work;  // private: created 0700 by QTemporaryDir
    if (!work.isValid()) {
        error = work.errorString();
        return {};
    }
    // The input is copied under a plain name, so the output's name is known and no
    // name of the user's can read as an option.
    const QString input = work.filePath(QStringLiteral("converted.") + QFileInfo(path).suffix().toLower());
    QFile source(path);
    if (!source.copy(input)) {
        error = source.errorString();
        return {};
    }
    const QString out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    QProcess process;
    process.setProgram(program);
    // A separate profile keeps this run from being handed over to a suite the user already has
    // open.
    process.setArguments({QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(),
                          QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                          format, QStringLiteral("--outdir"), out, input});
    process.setWorkingDirectory(work.path());
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // QProcess emits no finished signal when the program cannot start; without this the loop would
    // wait out the whole limit.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) loop.quit();
    });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    process.start();
    limit.start(timeoutMs);
    // A start that failed at once has already called quit, which does nothing to a loop not yet
    // running. Entering it then would block until the timer fires.
    if (process.state() != QProcess::NotRunning) loop.exec(QEventLoop::ExcludeUserInputEvents);
    QApplication::restoreOverrideCursor();
    if (process.error() == QProcess::FailedToStart) {
        error = QStringLiteral("the office suite did not start");
        return {};
    }
    // Still running means the timer ended the loop. The wait gives the killed process time to go
    // before its folder is deleted.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        error = QStringLiteral("the conversion took longer than %1 seconds").arg(timeoutMs / 1000);
        return {};
    }
    const QString why = LastErrorLine(process);
    const QString converted = QDir(out).filePath(QStringLiteral("converted.") + format);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = QStringLiteral("the office suite ended with exit code %1").arg(process.exitCode()) +
                (why.isEmpty() ? QString() : QStringLiteral(": ") + why);
        return {};
    }
    const QString target = QDir(outDir).filePath(QStringLiteral("converted.") + format);
    // QFile::rename does not overwrite, so an earlier result of the same name has to go first.
    QFile::remove(target);
    if (!QFileInfo::exists(converted) || !QFile::rename(converted, target)) {
        error = QStringLiteral("the office suite wrote no %1 file").arg(format) +
                (why.isEmpty() ? QString() : QStringLiteral(": ") + why);
        return {};
    }
    return target;
}

QByteArray ConvertToRtf(const QString& program, const QString& path, int timeoutMs, QString& error) {
    QTemporaryDir into;
    const QString rtf = into.isValid() ? ConvertWithOffice(program, path, QStringLiteral("rtf"), into.path(), timeoutMs, error)
                                       : QString();
    if (!into.isValid()) error = into.errorString();
    QFile file(rtf);
    return !rtf.isEmpty() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace tallowfin::gui
