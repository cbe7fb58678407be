/*
 * Answers each request on a local test port with the reply from a callback, optionally over TLS,
 * and keeps every request. useTls must be called before connections arrive.
 */
#include "rawserver.h"

#include <QSslSocket>

RawServer::RawServer(std::function<QByteArray(const QByteArray &)> answer, QObject *parent)
    : QTcpServer(parent), m_answer(std::move(answer))
{
}

bool RawServer::start()
{
    return listen(QHostAddress::LocalHost, 0);
}

void RawServer::useTls(const QSslCertificate &certificate, const QSslKey &key)
{
    m_certificate = certificate;
    m_key = key;
}

// Returns a port that was free a moment ago and now has no listener.
quint16 RawServer::closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

void RawServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    auto *received = new QByteArray;
    connect(socket, &QObject::destroyed, [received] { delete received; });
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    // Data builds up until a blank line ends the headers, and then the request is recorded and
    // answered. A null answer leaves the connection open and silent; any other answer is written
    // and the connection is closed.
    connect(socket, &QIODevice::readyRead, this, [this, socket, received] {
        *received += socket->readAll();
        if (!received->contains("\r\n\r\n"))
            return;
        m_requests << *received;
        const QByteArray answer = m_answer(*received);
        received->clear();
        if (answer.isNull())
            return;
        socket->write(answer);
        socket->disconnectFromHost();
    });
    if (!m_certificate.isNull()) {
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        socket->startServerEncryption();
    }
}
