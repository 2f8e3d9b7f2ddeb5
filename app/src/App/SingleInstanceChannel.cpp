#include "App/SingleInstanceChannel.h"

#include <QuorlinCore/Logging/QuorlinLog.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr qint64 maximumMessageBytes = 1 << 20;
// Qt closes a local server, and removes its socket file, when accepting a connection fails (no
// descriptor left, for one). The running instance then listens again after this pause, and keeps
// trying at this pace while listening fails.
constexpr int relistenPauseMs = 1000;
// Between attempts to reach an instance that holds the lock but does not listen yet.
constexpr int reconnectPauseMs = 50;

// The uid of the process at the other end of a connected local socket, or -1.
long peerUid(const QLocalSocket* socket)
{
    struct ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials,
            &length)
        != 0)
        return -1;
    return static_cast<long>(credentials.uid);
}

// A folder only this user can enter, made when missing; false when it exists in any other form.
bool ensurePrivateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat status {};
    if (::lstat(native.constData(), &status) != 0)
        return false;
    return S_ISDIR(status.st_mode) && status.st_uid == getuid() && (status.st_mode & 077) == 0;
}

enum class HandOver { taken, noAnswer, unreachable };

}  // namespace

SingleInstanceChannel::SingleInstanceChannel(QString socketPath, QObject* parent)
    : QObject(parent)
    , socketPath_(socketPath.isEmpty() ? defaultSocketPath() : std::move(socketPath))
    , expectedUid_(static_cast<unsigned>(getuid()))
{
}

SingleInstanceChannel::~SingleInstanceChannel()
{
    closeServer();
    // The socket file is gone before the lock is: the next instance finds a clean place.
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

void SingleInstanceChannel::closeServer()
{
    if (!server_)
        return;
    // Peers and the server's own parts go with the server; none may call back into the channel
    // while it is taken down (a peer counting down, the end of the listening notifier).
    disconnect(server_.get(), nullptr, this, nullptr);
    for (QObject* child : server_->findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
    server_->close();
    server_.reset();
    openPeers_ = 0;
}

QString SingleInstanceChannel::defaultSocketPath()
{
    const QString name = QStringLiteral("quorlin-%1.socket").arg(getuid());
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(name);
    // Without a runtime folder, a private folder of our own in the shared temp folder.
    const QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("quorlin-%1").arg(getuid()));
    if (!ensurePrivateFolder(folder))
        quorlinLog(QStringLiteral("Quorlin: single-instance folder is not private path=%1").arg(quorlinQuoted(folder)));
    return QDir(folder).filePath(name);
}

bool SingleInstanceChannel::acquireLock()
{
    if (lockFd_ >= 0)
        return true;
    const QByteArray path = QFile::encodeName(lockPath());
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        quorlinLog(QStringLiteral("Quorlin: single-instance lock cannot be opened path=%1 error=%2")
                       .arg(quorlinQuoted(lockPath()), QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    lockFd_ = fd;
    return true;
}

SingleInstanceChannel::Role SingleInstanceChannel::claim(const QStringList& files, int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    bool waitedForAnswer = false;
    for (;;) {
        if (acquireLock()) {
            listen();
            return Role::runningInstance;
        }
        // Another process holds the lock: it is the running instance, however slow it is.
        QLocalSocket socket;
        socket.connectToServer(socketPath_);
        if (socket.waitForConnected(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)))) {
            if (peerUid(&socket) != static_cast<long>(expectedUid_)) {
                quorlinLog(QStringLiteral("Quorlin: single-instance socket belongs to another user, ignored"));
                return Role::busy;
            }
            QJsonArray list;
            for (const QString& file : files)
                list.append(QFileInfo(file).absoluteFilePath());
            socket.write(
                QJsonDocument(QJsonObject {{QStringLiteral("files"), list}}).toJson(QJsonDocument::Compact) + '\n');
            // One message over one connection, answered when the instance gets to it.
            while (socket.state() == QLocalSocket::ConnectedState && !socket.canReadLine()
                && !deadline.hasExpired())
                socket.waitForReadyRead(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)));
            if (socket.canReadLine())
                return socket.readLine().trimmed() == "ok" ? Role::handedOver : Role::busy;
            waitedForAnswer = true;
        }
        if (deadline.hasExpired()) {
            quorlinLog(QStringLiteral("Quorlin: the running instance did not answer within %1 ms (answer awaited=%2)")
                           .arg(waitMs)
                           .arg(waitedForAnswer ? QStringLiteral("yes") : QStringLiteral("no")));
            return Role::busy;
        }
        // Not listening yet (it is starting) or it dropped the connection: try again shortly.
        QThread::msleep(reconnectPauseMs);
    }
}

bool SingleInstanceChannel::forwardToRunningInstance(const QStringList& files, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    if (peerUid(&socket) != static_cast<long>(expectedUid_)) {
        quorlinLog(QStringLiteral("Quorlin: single-instance socket belongs to another user, ignored"));
        return false;
    }
    QJsonArray list;
    for (const QString& file : files)
        list.append(QFileInfo(file).absoluteFilePath());
    const QByteArray message
        = QJsonDocument(QJsonObject {{QStringLiteral("files"), list}}).toJson(QJsonDocument::Compact) + '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // Wait for the running instance's acknowledgement so that a dying instance is not mistaken for
    // a live one.
    if (!socket.canReadLine() && !socket.waitForReadyRead(timeoutMs))
        return false;
    return socket.readLine().trimmed() == "ok";
}

bool SingleInstanceChannel::listen()
{
    if (!acquireLock())
        return false;
    return startServer();
}

bool SingleInstanceChannel::startServer()
{
    closeServer();
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // This process holds the lock, so a socket file here was left by an instance that ended.
    QLocalServer::removeServer(socketPath_);
    if (!server_->listen(socketPath_)) {
        quorlinLog(QStringLiteral("Quorlin: single-instance listen failed path=%1 error=%2")
                       .arg(quorlinQuoted(socketPath_), server_->errorString()));
        server_.reset();
        return false;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstanceChannel::acceptConnection);
    // The server reads its listening socket through a notifier of its own, which it lets go when
    // it closes after a failed accept: that end says when to listen again, so nothing wakes the
    // instance while it listens. A server built otherwise is looked after at the relisten pace.
    const QList<QSocketNotifier*> readers
        = server_->findChildren<QSocketNotifier*>(QString(), Qt::FindDirectChildrenOnly);
    for (QSocketNotifier* reader : readers)
        connect(reader, &QObject::destroyed, this, &SingleInstanceChannel::listenAgainSoon);
    if (readers.isEmpty()) {
        if (!watchdog_) {
            watchdog_ = new QTimer(this);
            watchdog_->setInterval(relistenPauseMs);
            connect(watchdog_, &QTimer::timeout, this, &SingleInstanceChannel::listenAgainSoon);
        }
        watchdog_->start();
    } else if (watchdog_) {
        watchdog_->stop();
    }
    return true;
}

void SingleInstanceChannel::listenAgainSoon()
{
    if (!relisten_) {
        relisten_ = new QTimer(this);
        relisten_->setSingleShot(true);
        relisten_->setInterval(relistenPauseMs);
        connect(relisten_, &QTimer::timeout, this, [this] {
            if (lockFd_ < 0 || isListening())
                return;
            quorlinLog(QStringLiteral("Quorlin: single-instance socket closed, listening again"));
            if (!startServer())
                listenAgainSoon();
        });
    }
    if (lockFd_ >= 0 && !isListening() && !relisten_->isActive())
        relisten_->start();
}

bool SingleInstanceChannel::isListening() const
{
    return server_ && server_->isListening();
}

void SingleInstanceChannel::refuse(QLocalSocket* socket, const QString& reason)
{
    emit connectionRefused(reason);
    socket->abort();
    socket->deleteLater();
}

void SingleInstanceChannel::stopListening()
{
    closeServer();
    if (relisten_)
        relisten_->stop();
    // Gives up the lock as well, so that nothing listens again until listen() is called.
    if (lockFd_ >= 0)
        ::close(lockFd_);
    lockFd_ = -1;
}

void SingleInstanceChannel::acceptConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const long uid = peerUid(socket);
        if (uid != static_cast<long>(expectedUid_)) {
            quorlinLog(QStringLiteral("Quorlin: single-instance connection refused uid=%1").arg(uid));
            refuse(socket, QStringLiteral("peer uid %1").arg(uid));
            continue;
        }
        if (openPeers_ >= maximumPeers) {
            refuse(socket, QStringLiteral("too many peers"));
            continue;
        }
        ++openPeers_;
        connect(socket, &QObject::destroyed, this, [this] { --openPeers_; });
        // A peer has a short while to send its whole message.
        auto* idle = new QTimer(socket);
        idle->setObjectName(QStringLiteral("idlePeerTimer"));
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, this, [this, socket] { refuse(socket, QStringLiteral("silent peer")); });
        idle->start(idlePeerTimeoutMs_);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        if (socket->canReadLine())
            readMessage(socket);
    }
}

void SingleInstanceChannel::readMessage(QLocalSocket* socket)
{
    // One message per connection.
    if (socket->property("answered").toBool())
        return;
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maximumMessageBytes)
            refuse(socket, QStringLiteral("message too long"));
        return;
    }
    if (auto* idle = socket->findChild<QTimer*>(QStringLiteral("idlePeerTimer")))
        idle->stop();
    const QByteArray line = socket->readLine(maximumMessageBytes);
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (!document.isObject() || !document.object().value(QStringLiteral("files")).isArray()) {
        refuse(socket, QStringLiteral("malformed message"));
        return;
    }
    QStringList files;
    QStringList refused;
    for (const QJsonValue& value : document.object().value(QStringLiteral("files")).toArray()) {
        const QString path = value.toString();
        // Only absolute paths of existing regular files are passed on; a folder, FIFO or device
        // under such a path is named back to the user, never opened.
        const QFileInfo info(path);
        if (path.isEmpty() || !info.isAbsolute())
            continue;
        if (info.isFile())
            files.append(info.absoluteFilePath());
        else if (info.exists() && refused.size() < maximumRefusedNames)
            refused.append(info.absoluteFilePath());
    }
    socket->setProperty("answered", true);
    socket->write("ok\n");
    socket->disconnectFromServer();
    if (!refused.isEmpty()) {
        quorlinLog(QStringLiteral("Quorlin: handed-over files refused, not regular files count=%1").arg(refused.size()));
        emit filesRefused(refused);
    }
    if (!files.isEmpty())
        emit filesOpened(files);
    else if (refused.isEmpty())
        emit reopenRequested();
}
