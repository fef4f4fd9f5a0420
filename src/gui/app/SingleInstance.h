// The single-instance hand-over. Every running desktop instance listens on a per-user
// local socket "TallowfinClass.<pid>" in a private folder and answers the question
// "TallowfinOpenMessage <path>" with 1 when it holds that file open (it then comes to
// the front) and 0 otherwise. A starting instance with a file on its command line
// offers the file to every listening instance and stops when one accepts it. One
// program window is enough for one user: a starting instance without a file asks the
// question with an empty path, which every running instance answers with 1, coming to
// the front, so the start ends there (exit status 0) instead of opening a second window.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

namespace tallowfin::gui {

inline constexpr const char* kInstanceClass = "TallowfinClass";
inline constexpr const char* kOpenMessage = "TallowfinOpenMessage";
inline constexpr int kHandOverTimeoutMs = 500;

// The folder of the instance sockets: $XDG_RUNTIME_DIR/tallowfin, else
// <temp>/tallowfin-<uid>; created with mode 0700. Empty when no private folder can be
// had (then there is no hand-over).
QString InstanceSocketFolder();

// The path as the hand-over compares it: absolute, with symbolic links resolved when
// the file exists.
QString HandOverPath(const QString& path);

class CInstanceServer : public QObject {
    Q_OBJECT
public:
    // holdsFile answers whether the active document is the given (compared) path;
    // bringToFront raises the main window when a file was accepted.
    CInstanceServer(std::function<bool(const QString&)> holdsFile, std::function<void()> bringToFront,
                    QObject* parent = nullptr);
    ~CInstanceServer() override;
    bool Listen();
    QString SocketPath() const;

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);

    std::function<bool(const QString&)> m_fnHoldsFile;
    std::function<void()> m_fnBringToFront;
    QLocalServer* m_pServer;
};

// Offers the file to the running instances, each with a time-out of 500 ms. True when
// one of them holds it open, or, for an empty path, when one runs at all (this instance
// should then stop; the one that answered came to the front).
bool OfferFileToRunningInstances(const QString& path);

}  // namespace tallowfin::gui
