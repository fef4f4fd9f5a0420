/*
 * Implements both ends of the hand-over between processes of one user. CInstanceServer listens on
 * a socket named after its process id; OfferFileToRunningInstances lists the same folder and asks
 * the sockets one after another until one accepts. Both ends use InstanceSocketFolder and
 * HandOverPath, so they must keep agreeing on names and path form. The exchange is one question
 * and one answer per connection, after which the server disconnects.
 */
#include "gui/app/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallowfin::gui {
namespace {

constexpr qint64 kMaxQuestion = 8192;

bool PrivateFolder(const QString& path) {
    // The result is not needed: whether the folder existed, was created or could not be made shows
    // in the lstat below.
    QDir().mkpath(path);
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    // lstat does not follow a symbolic link, so a link in place of the folder fails the directory
    // test. A folder owned by another user is refused too.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    // The mask picks the group and other bits: 0755 leaves 0055, so the mode is reduced to 0700,
    // while 0700 leaves 0 and needs no change.
    if ((st.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0) return false;
    return true;
}

// Only a process of the same user may ask.
bool PeerIsSameUser(QLocalSocket* socket) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    const int fd = static_cast<int>(socket->socketDescriptor());
    // The kernel supplies these credentials, so they do not depend on anything the peer sends. If
    // they cannot be had, the answer is no.
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::getuid();
}

}  // namespace

QString InstanceSocketFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    QString folder = !runtime.isEmpty() ? QFile::decodeName(runtime) + QStringLiteral("/tallowfin")
                                        : QDir::tempPath() + QStringLiteral("/tallowfin-") +
                                              QString::number(::getuid());
    return PrivateFolder(folder) ? folder : QString();
}

QString HandOverPath(const QString& path) {
    QFileInfo info(path);
    // The canonical path is empty when the file does not exist. Then the absolute path is only
    // tidied, so "/a/b/../c.txt" becomes "/a/c.txt".
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

CInstanceServer::CInstanceServer(std::function<bool(const QString&)> holdsFile,
                                 std::function<void()> bringToFront, QObject* parent)
    : QObject(parent),
      m_fnHoldsFile(std::move(holdsFile)),
      m_fnBringToFront(std::move(bringToFront)),
      m_pServer(new QLocalServer(this)) {
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_pServer, &QLocalServer::newConnection, this, &CInstanceServer::OnNewConnection);
}

CInstanceServer::~CInstanceServer() { m_pServer->close(); }

bool CInstanceServer::Listen() {
    const QString folder = InstanceSocketFolder();
    if (folder.isEmpty()) return false;
    const QString path = folder + QLatin1Char('/') + QLatin1String(kInstanceClass) + QLatin1Char('.') +
                         QString::number(QCoreApplication::applicationPid());
    QLocalServer::removeServer(path);  // a socket left by an earlier process of this id
    return m_pServer->listen(path);
}

QString CInstanceServer::SocketPath() const { return m_pServer->fullServerName(); }

void CInstanceServer::OnNewConnection() {
    // One signal can stand for several waiting connections, so the queue is emptied each time.
    while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
        // Connected before the peer check, so that a socket aborted there is deleted as well.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsSameUser(socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        // Data that came in before readyRead was connected would give no signal of its own, so it
        // is handled here.
        if (socket->bytesAvailable() > 0) OnReadyRead(socket);
    }
}

void CInstanceServer::OnReadyRead(QLocalSocket* socket) {
    // The question: "TallowfinOpenMessage\n<path>\n" in UTF-8.
    if (socket->bytesAvailable() > kMaxQuestion) {
        socket->abort();
        return;
    }
    // peek leaves the bytes in the socket. If the question is still incomplete, the next call sees
    // it again from its start.
    const QByteArray data = socket->peek(kMaxQuestion);
    if (data.count('\n') < 2) return;  // wait for the rest
    socket->readAll();
    const QList<QByteArray> lines = data.split('\n');
    bool accepted = false;
    if (lines.size() >= 2 && lines[0] == kOpenMessage) {
        const QString path = QString::fromUtf8(lines[1]);
        // No path: a start without a file, which this window takes over.
        accepted = path.isEmpty() || (m_fnHoldsFile && m_fnHoldsFile(HandOverPath(path)));
    }
    // The answer goes out before the window is raised, because the asking process waits only for a
    // limited time.
    socket->write(accepted ? "1\n" : "0\n");
    socket->flush();
    socket->disconnectFromServer();
    if (accepted && m_fnBringToFront) m_fnBringToFront();
}

bool OfferFileToRunningInstances(const QString& path) {
    const QString folder = InstanceSocketFolder();
    if (folder.isEmpty()) return false;
    const QByteArray question =
        QByteArray(kOpenMessage) + '\n' + (path.isEmpty() ? QByteArray() : HandOverPath(path).toUtf8()) + '\n';
    // Sockets are neither regular files nor folders to QDir, so they are listed only with the
    // System flag.
    const QStringList names = QDir(folder).entryList({QLatin1String(kInstanceClass) + QStringLiteral(".*")},
                                                     QDir::System | QDir::Files | QDir::Hidden);
    const QString own = QLatin1String(kInstanceClass) + QLatin1Char('.') +
                        QString::number(QCoreApplication::applicationPid());
    for (const QString& name : names) {
        // Its own server could not answer while this thread is blocked in the waits below.
        if (name == own) continue;
        const QString socketPath = folder + QLatin1Char('/') + name;
        QLocalSocket socket;
        // One time limit covers connecting, writing and reading: if connecting takes 200 ms, 300
        // ms remain for the rest. Each instance gets a fresh limit, so several silent ones add up.
        QDeadlineTimer deadline(kHandOverTimeoutMs);
        socket.connectToServer(socketPath);
        if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            // Nobody listens there any more: a socket left behind by a crash.
            if (socket.error() == QLocalSocket::ConnectionRefusedError) QFile::remove(socketPath);
            continue;
        }
        socket.write(question);
        if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) continue;
        QByteArray answer;
        // The answer may arrive in pieces, so reading goes on to the line end. A failed wait
        // leaves the loop, and an empty answer moves on to the next instance.
        while (!answer.contains('\n') && !deadline.hasExpired()) {
            if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) break;
            answer += socket.readAll();
        }
        if (answer.startsWith("1")) return true;
    }
    return false;
}

}  // namespace tallowfin::gui
