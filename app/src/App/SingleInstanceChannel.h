#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QTimer;

// Keeps Quorlin to one running instance per user. Which process is the running instance is
// decided by a lock (flock on a file next to the socket, in the user's private runtime folder)
// that the kernel releases when its holder ends, never by how fast an instance answers: a busy or
// stopped instance keeps its place. The instance listens on a local socket; a later launch
// connects, hands over the files it was asked to open (or a plain "reopen"), waits a bounded time
// for the answer and exits. Connections from any other user are refused, a peer that sends
// nothing is dropped, the number of open peers is capped, and the paths received are only ever
// handed on as files to open.
class SingleInstanceChannel : public QObject {
    Q_OBJECT
public:
    static constexpr int maximumPeers = 32;
    static constexpr int defaultIdlePeerTimeoutMs = 2000;
    static constexpr int defaultLaunchWaitMs = 20000;
    // At most this many refused paths of one message are named to the user.
    static constexpr int maximumRefusedNames = 8;

    // socketPath: empty means the default ($XDG_RUNTIME_DIR/quorlin-<uid>.socket, or the same
    // name in a private per-user folder in the temp folder when no runtime folder exists).
    explicit SingleInstanceChannel(QString socketPath = QString(), QObject* parent = nullptr);
    ~SingleInstanceChannel() override;

    static QString defaultSocketPath();

    enum class Role {
        // This process holds the lock and listens: it is the running instance.
        runningInstance,
        // The running instance took the files; this launch should exit.
        handedOver,
        // An instance holds the lock but did not answer within the wait: tell the user, exit.
        busy,
    };
    // Becomes the running instance, or hands the files to the one that is. Waits at most
    // `waitMs` for a running instance that does not answer yet.
    Role claim(const QStringList& files, int waitMs = defaultLaunchWaitMs);

    // Tries to reach a running instance and hand it the files over one connection; true when it
    // took them.
    bool forwardToRunningInstance(const QStringList& files, int timeoutMs = 1500);

    // Starts listening as the running instance. Returns false when the lock is held by another
    // process or the socket cannot be made.
    bool listen();
    bool isListening() const;
    // Stops listening and removes the socket, so that another instance can claim it.
    void stopListening();
    QString socketPath() const { return socketPath_; }
    QString lockPath() const { return socketPath_ + QStringLiteral(".lock"); }
    int openPeerCount() const { return openPeers_; }

    // Tests: the uid that a peer must have (the process's own by default).
    void setExpectedPeerUid(unsigned uid) { expectedUid_ = uid; }
    // Tests: how long a peer may stay silent before it is dropped.
    void setIdlePeerTimeoutMs(int ms) { idlePeerTimeoutMs_ = ms; }

signals:
    // A later launch asked to open these files (absolute paths, in the order given).
    void filesOpened(const QStringList& files);
    // A later launch named these paths, which are not regular files (a folder, FIFO or device):
    // they are not opened, and the user is told (at most maximumRefusedNames of them).
    void filesRefused(const QStringList& paths);
    // A later launch without files: bring the running instance forward.
    void reopenRequested();
    // A connection was refused (another user, a malformed message, silence, too many peers).
    void connectionRefused(const QString& reason);

private:
    bool acquireLock();
    bool startServer();
    void closeServer();
    // Listens again a moment later when the server closed while this process holds the lock.
    void listenAgainSoon();
    void acceptConnection();
    void readMessage(QLocalSocket* socket);
    void refuse(QLocalSocket* socket, const QString& reason);

    QString socketPath_;
    std::unique_ptr<QLocalServer> server_;
    // Looks after a server whose closing cannot be observed (none on this Qt); else not running.
    QTimer* watchdog_ = nullptr;
    QTimer* relisten_ = nullptr;
    int lockFd_ = -1;
    int openPeers_ = 0;
    int idlePeerTimeoutMs_ = defaultIdlePeerTimeoutMs;
    unsigned expectedUid_;
};
