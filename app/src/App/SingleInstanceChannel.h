#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;

// Keeps Quorlin to one running instance per user. The first instance listens on a local socket in
// the user's private runtime folder; a later launch connects, hands over the files it was asked
// to open (or a plain "reopen") and exits. Connections from any other user are refused, and the
// paths received are only ever handed on as files to open.
class SingleInstanceChannel : public QObject {
    Q_OBJECT
public:
    // socketPath: empty means the default ($XDG_RUNTIME_DIR/quorlin-<uid>.socket, or a
    // per-user name in the temp folder when no runtime folder exists).
    explicit SingleInstanceChannel(QString socketPath = QString(), QObject* parent = nullptr);
    ~SingleInstanceChannel() override;

    static QString defaultSocketPath();

    // Tries to reach a running instance and hand it the files; true when one took them (the
    // caller should then exit).
    bool forwardToRunningInstance(const QStringList& files, int timeoutMs = 1500);

    // Starts listening as the running instance. Returns false when the socket cannot be made.
    bool listen();
    bool isListening() const;
    // Stops listening and removes the socket, so that another instance can claim it.
    void stopListening();
    QString socketPath() const { return socketPath_; }

    // Tests: the uid that a peer must have (the process's own by default).
    void setExpectedPeerUid(unsigned uid) { expectedUid_ = uid; }

signals:
    // A later launch asked to open these files (absolute paths, in the order given).
    void filesOpened(const QStringList& files);
    // A later launch without files: bring the running instance forward.
    void reopenRequested();
    // A connection was refused (another user, or a malformed message).
    void connectionRefused(const QString& reason);

private:
    void acceptConnection();
    void readMessage(QLocalSocket* socket);

    QString socketPath_;
    std::unique_ptr<QLocalServer> server_;
    unsigned expectedUid_;
};
