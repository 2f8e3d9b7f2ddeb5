#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>

// A one-route HTTP/1.1 server on 127.0.0.1 for the update checker's tests: it answers every
// request with the configured status and body (or lets a test write the answer itself: a
// redirect, a body that drips) and remembers what it was asked.
class LoopbackHttpServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers;  // names lower-cased
    };

    LoopbackHttpServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            }
        });
    }

    bool isListening() const { return server_.isListening(); }
    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }

    void respond(int status, const QByteArray& body)
    {
        status_ = status;
        body_ = body;
        answer_ = nullptr;
    }
    // The test writes the answer to the connection itself.
    void respondWith(std::function<void(QTcpSocket*)> answer) { answer_ = std::move(answer); }
    quint16 port() const { return server_.serverPort(); }

    QList<Request> requests;

private:
    void readFrom(QTcpSocket* socket)
    {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        requests.append(request);
        buffers_.remove(socket);
        QObject::disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        if (answer_) {
            answer_(socket);
            return;
        }

        QByteArray response = "HTTP/1.1 " + QByteArray::number(status_) + " Answer\r\n";
        response += "Content-Type: application/json\r\n";
        response += "Content-Length: " + QByteArray::number(body_.size()) + "\r\n";
        response += "Connection: close\r\n\r\n";
        response += body_;
        socket->write(response);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QMap<QTcpSocket*, QByteArray> buffers_;
    int status_ = 200;
    QByteArray body_;
    std::function<void(QTcpSocket*)> answer_;
};
