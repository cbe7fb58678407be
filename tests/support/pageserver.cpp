#include "pageserver.h"

#include "testenvironment.h"

#include <QTcpSocket>
#include <QUrl>

PageServer::PageServer(QObject *parent) : QTcpServer(parent)
{
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

bool PageServer::start(int reservedPort)
{
    if (reservedPort == 0)
        return listen(QHostAddress::LocalHost);
    const int socket = TestEnvironment::takeReservedSocket(reservedPort);
    return socket >= 0 && setSocketDescriptor(socket);
}

QString PageServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(serverPort());
}

void PageServer::setPage(const QString &path, const QByteArray &body, const QByteArray &type)
{
    m_pages.insert(path, {type, body});
}

void PageServer::answer(QTcpSocket *socket)
{
    // Requests are small GETs; wait for the end of the header.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    if (!request.contains("\r\n\r\n")) {
        socket->setProperty("request", request);
        return;
    }
    socket->setProperty("request", QByteArray());
    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    const QString target = requestLine.size() > 1 ? QString::fromLatin1(requestLine.at(1)) : QString();
    m_requests << target;
    const QString path = QUrl(target).path();
    Page page = m_pages.value(path);
    if (page.type.isEmpty() && m_fallback)
        page = {"text/html; charset=utf-8", m_fallback(target)};
    QByteArray response;
    if (page.type.isEmpty()) {
        response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n";
    } else {
        response = "HTTP/1.1 200 OK\r\nContent-Type: " + page.type +
                   "\r\nContent-Length: " + QByteArray::number(page.body.size()) + "\r\n";
    }
    response += "Cache-Control: no-store\r\nConnection: close\r\n\r\n" + page.body;
    socket->write(response);
    socket->disconnectFromHost();
}
