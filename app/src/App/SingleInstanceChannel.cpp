#include "App/SingleInstanceChannel.h"

#include <QuorlinCore/Logging/QuorlinLog.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr qint64 maximumMessageBytes = 1 << 20;

// The uid of the process at the other end of a connected local socket, or -1.
long peerUid(const QLocalSocket* socket)
{
    struct ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials,
                   &length) != 0)
        return -1;
    return static_cast<long>(credentials.uid);
}

}  // namespace

SingleInstanceChannel::SingleInstanceChannel(QString socketPath, QObject* parent)
    : QObject(parent)
    , socketPath_(socketPath.isEmpty() ? defaultSocketPath() : std::move(socketPath))
    , expectedUid_(static_cast<unsigned>(getuid()))
{
}

SingleInstanceChannel::~SingleInstanceChannel()
{
    if (server_)
        server_->close();
}

QString SingleInstanceChannel::defaultSocketPath()
{
    const QString name = QStringLiteral("quorlin-%1.socket").arg(getuid());
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(name);
    return QDir(QDir::tempPath()).filePath(name);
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
    const QByteArray message =
        QJsonDocument(QJsonObject{{QStringLiteral("files"), list}}).toJson(QJsonDocument::Compact) + '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // Wait for the running instance's acknowledgement so that a dying instance is not mistaken for
    // a live one.
    if (!socket.waitForReadyRead(timeoutMs))
        return false;
    return socket.readLine().trimmed() == "ok";
}

bool SingleInstanceChannel::listen()
{
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by an instance that crashed answers no connection: remove it.
    QLocalServer::removeServer(socketPath_);
    if (!server_->listen(socketPath_)) {
        quorlinLog(QStringLiteral("Quorlin: single-instance listen failed path=%1 error=%2")
                       .arg(socketPath_, server_->errorString()));
        server_.reset();
        return false;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstanceChannel::acceptConnection);
    return true;
}

bool SingleInstanceChannel::isListening() const
{
    return server_ && server_->isListening();
}

void SingleInstanceChannel::stopListening()
{
    if (server_)
        server_->close();
    server_.reset();
}

void SingleInstanceChannel::acceptConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const long uid = peerUid(socket);
        if (uid != static_cast<long>(expectedUid_)) {
            quorlinLog(QStringLiteral("Quorlin: single-instance connection refused uid=%1").arg(uid));
            emit connectionRefused(QStringLiteral("peer uid %1").arg(uid));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        if (socket->canReadLine())
            readMessage(socket);
    }
}

void SingleInstanceChannel::readMessage(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maximumMessageBytes) {
            emit connectionRefused(QStringLiteral("message too long"));
            socket->abort();
        }
        return;
    }
    const QByteArray line = socket->readLine(maximumMessageBytes);
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (!document.isObject() || !document.object().value(QStringLiteral("files")).isArray()) {
        emit connectionRefused(QStringLiteral("malformed message"));
        socket->abort();
        return;
    }
    QStringList files;
    for (const QJsonValue& value : document.object().value(QStringLiteral("files")).toArray()) {
        const QString path = value.toString();
        // Only absolute paths of existing regular files are passed on.
        const QFileInfo info(path);
        if (!path.isEmpty() && info.isAbsolute() && info.isFile())
            files.append(info.absoluteFilePath());
    }
    socket->write("ok\n");
    socket->flush();
    if (files.isEmpty())
        emit reopenRequested();
    else
        emit filesOpened(files);
}
