// The watcher process of the desktop program.
#include "gui/library/LibraryWatch.h"

#include <signal.h>
#include <sys/prctl.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace tallowfin::gui {

CLibraryWatch::CLibraryWatch(QObject* parent) : QObject(parent), m_pProcess(new QProcess(this)) {
    m_pProcess->setProcessChannelMode(QProcess::MergedChannels);
    m_pProcess->setStandardInputFile(QProcess::nullDevice());
    // Read as it comes: a full pipe would stop the watcher in its next line.
    connect(m_pProcess, &QProcess::readyReadStandardOutput, this,
            [this] { emit Reported(QString::fromLocal8Bit(m_pProcess->readAllStandardOutput())); });
    m_pProcess->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

CLibraryWatch::~CLibraryWatch() {
    if (m_pProcess->state() == QProcess::NotRunning) return;
    m_pProcess->terminate();
    if (!m_pProcess->waitForFinished(10000)) {
        m_pProcess->kill();
        m_pProcess->waitForFinished(1000);
    }
}

QString CLibraryWatch::FindProgram() {
    const QString here = QCoreApplication::applicationDirPath();
    for (const QString& path : {here + QStringLiteral("/tallowfin-cli"), here + QStringLiteral("/../cli/tallowfin-cli")})
        if (QFileInfo(path).isExecutable()) return QFileInfo(path).canonicalFilePath();
    return QStandardPaths::findExecutable(QStringLiteral("tallowfin-cli"));
}

bool CLibraryWatch::Start(const QString& program) {
    if (program.isEmpty() || Running()) return Running();
    // --yes as the service has it: a Library past its reorganisation point is re-indexed.
    m_pProcess->start(program, {QStringLiteral("watch"), QStringLiteral("--yes")});
    return m_pProcess->waitForStarted(5000);
}

qint64 CLibraryWatch::ProcessId() const {
    return m_pProcess->processId();
}

bool CLibraryWatch::Running() const {
    return m_pProcess->state() != QProcess::NotRunning;
}

}  // namespace tallowfin::gui
