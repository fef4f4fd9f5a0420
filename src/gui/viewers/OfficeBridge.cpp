/*
 * Runs a Python helper that controls the office program, and exchanges JSON lines with it. Start
 * launches the helper and waits for a first line carrying the office process id. Running needs
 * that id as well as a live process, so Request sends nothing before the greeting has been read.
 * ReadAnswer gathers output in m_Pending until a line is whole. A missing answer ends in Quit,
 * which also resets the buffer and the id for the next Start.
 */
#include "gui/viewers/OfficeBridge.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTimer>

namespace tallowfin::gui {

QString FindOfficeProgram() {
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString found = QStandardPaths::findExecutable(QLatin1String(name));
        if (found.isEmpty()) continue;
        // The launcher script restarts the office program after a profile is made; the
        // helper does that itself and keeps the real process as its child.
        const QFileInfo real(QFileInfo(found).canonicalFilePath());
        // The binary is sought beside the file a link points to: /usr/bin/soffice linked to
        // /opt/office/program/soffice gives /opt/office/program/soffice.bin. If that does not
        // exist, the launcher itself is returned.
        const QString bin = real.absolutePath() + QStringLiteral("/soffice.bin");
        return QFileInfo::exists(bin) ? bin : found;
    }
    return {};
}

QString FindUnoPython() {
    const QString forced = qEnvironmentVariable("TALLOWFIN_PYTHON");
    // The forced path is returned without a look at the disk; a wrong one shows up in Start as a
    // helper that did not start.
    if (!forced.isEmpty()) return forced;
    if (QFileInfo::exists(QStringLiteral("/usr/bin/python3"))) return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

COfficeBridge::COfficeBridge() {
    m_strOffice = FindOfficeProgram();
    m_strProfile = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                   QStringLiteral("/Tallowfin/office-profile");
    const QString platform = QGuiApplication::platformName();
    // Either display variable is enough to run with windows; both must be empty to count as no
    // display.
    m_bHeadless = platform == QLatin1String("offscreen") || platform == QLatin1String("minimal") ||
                  (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
}

COfficeBridge::~COfficeBridge() { Quit(); }

bool COfficeBridge::Start() {
    if (Running()) return true;
    // Clears what an ended or half-started helper left behind, since QProcess cannot start again
    // while its process runs and old output would be read as the greeting.
    Quit();
    m_strError.clear();
    const QString python = FindUnoPython();
    if (m_strOffice.isEmpty() || python.isEmpty()) {
        m_strError = QStringLiteral("no office program or python3");
        return false;
    }
    QDir().mkpath(m_strProfile);
    m_Process.setProgram(python);
    // After -c and the script, Python passes the rest on as sys.argv[1] to sys.argv[3]: office
    // program, profile folder and headless flag.
    m_Process.setArguments({QStringLiteral("-c"), QString::fromUtf8(kOfficeBridgeScript), m_strOffice, m_strProfile,
                            m_bHeadless ? QStringLiteral("1") : QStringLiteral("0")});
    // Only standard output carries answers; error text mixed into it would break the JSON lines.
    m_Process.setProcessChannelMode(QProcess::SeparateChannels);
    m_Process.setStandardErrorFile(QProcess::nullDevice());
    m_Process.start();
    if (!m_Process.waitForStarted(10000)) {
        m_strError = QStringLiteral("python3 did not start");
        return false;
    }
    QJsonObject hello;
    if (!ReadAnswer(hello, 120000) || !hello.value(QStringLiteral("ok")).toBool()) {
        // A reason set by ReadAnswer comes first, else the helper's own is taken. Quit leaves
        // m_strError alone, so the reason outlives the clean-up.
        if (m_strError.isEmpty()) m_strError = hello.value(QStringLiteral("error")).toString();
        Quit();
        return false;
    }
    m_nOfficePid = hello.value(QStringLiteral("pid")).toInteger();
    return true;
}

bool COfficeBridge::ReadAnswer(QJsonObject& answer, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (true) {
        const qsizetype nl = m_Pending.indexOf('\n');
        if (nl >= 0) {
            const QByteArray line = m_Pending.left(nl);
            // Bytes after the line break stay for the next call. A line that is not a JSON object
            // still returns true with an empty answer, so callers must check "ok".
            m_Pending.remove(0, nl + 1);
            answer = QJsonDocument::fromJson(line).object();
            return true;
        }
        // An ended helper counts as a failure only once its output has been read, so a last answer
        // written before it ended is still found.
        if (m_Process.state() != QProcess::Running && m_Process.bytesAvailable() == 0) {
            m_strError = QStringLiteral("the office helper ended");
            return false;
        }
        // The limit covers the whole call, not each read, so output arriving in pieces does not
        // extend it.
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) {
            m_strError = QStringLiteral("the office helper did not answer");
            return false;
        }
        if (m_Process.bytesAvailable() == 0) {
            // Wait for the answer while the windows repaint; input waits until it comes.
            QEventLoop loop;
            QTimer limit;
            limit.setSingleShot(true);
            QObject::connect(&m_Process, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
            QObject::connect(&m_Process, &QProcess::finished, &loop, &QEventLoop::quit);
            QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
            // Waits in slices of at most a second: 120000 ms left gives 1000, 400 left gives 400.
            // A signal that came before the loop began thus costs a second at most.
            limit.start(static_cast<int>(std::min<qint64>(left, 1000)));
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        m_Pending += m_Process.readAllStandardOutput();
    }
}

QJsonObject COfficeBridge::Request(const QJsonObject& request, int timeoutMs) {
    QJsonObject answer;
    if (!Running()) return answer;
    // Compact JSON contains no line breaks, so the added one marks the end of the request.
    m_Process.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    if (!ReadAnswer(answer, timeoutMs)) {
        // The helper cannot be kept after a timeout: its late answer would be read as the answer
        // to the next request.
        Quit();
        return QJsonObject();
    }
    return answer;
}

void COfficeBridge::Quit() {
    if (m_Process.state() != QProcess::NotRunning) {
        m_Process.write("{\"op\":\"quit\"}\n");
        // Closing the input is a second sign to quit, after the request itself. The waits that
        // follow grow harsher and can block for 30, 15 and 5 seconds in turn.
        m_Process.closeWriteChannel();
        if (!m_Process.waitForFinished(30000)) {
            m_Process.terminate();  // the helper ends the office process on SIGTERM too
            if (!m_Process.waitForFinished(15000)) {
                m_Process.kill();
                m_Process.waitForFinished(5000);
            }
        }
    }
    // Reset even when no process was running, so that Running is false and the next Start begins
    // with an empty buffer.
    m_Pending.clear();
    m_nOfficePid = 0;
}

}  // namespace tallowfin::gui
