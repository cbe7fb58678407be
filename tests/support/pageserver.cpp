/*
 * Serves fixed pages over HTTP on loopback and, once enableTls succeeds, TLS on the same port.
 * Each accepted socket is answered on readyRead by answer, which collects the request header,
 * looks up the page by path and writes a close-delimited response. With TLS on, incomingConnection
 * does not accept a socket right away: it waits until the connection is readable, and
 * acceptSniffed then peeks at the first byte to choose a plain or encrypted socket. Every socket
 * is queued through the same newConnection handler and deleted when it disconnects.
 */
#include "pageserver.h"

#include "testenvironment.h"

#include <QFile>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUrl>

#include <sys/socket.h>

namespace
{

constexpr char CertificateFile[] = KH_SOURCE_DIR "/tests/support/data/loopback-tls.crt";
constexpr char KeyFile[] = KH_SOURCE_DIR "/tests/support/data/loopback-tls.key";
// The first byte of every TLS connection: a handshake record.
constexpr char TlsHandshakeRecord = 0x16;

QByteArray readFile(const char *path)
{
    QFile file{QLatin1String(path)};
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

PageServer::PageServer(QObject *parent) : QTcpServer(parent)
{
    connect(this, &QTcpServer::newConnection, this, [this] {
        // Drains every pending socket, since one signal can stand for several connections.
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
    // Takes over a descriptor the test environment already bound, instead of binding anew.
    const int socket = TestEnvironment::takeReservedSocket(reservedPort);
    return socket >= 0 && setSocketDescriptor(socket);
}

QString PageServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(serverPort());
}

bool PageServer::enableTls()
{
    // Only checks that SSL is supported and that both files load; each TLS connection reads them
    // again.
    m_tls = QSslSocket::supportsSsl() && !QSslCertificate(readFile(CertificateFile)).isNull() &&
            !QSslKey(readFile(KeyFile), QSsl::Rsa).isNull();
    return m_tls;
}

QString PageServer::secureBaseUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(serverPort());
}

void PageServer::incomingConnection(qintptr descriptor)
{
    if (!m_tls) {
        QTcpServer::incomingConnection(descriptor);
        return;
    }
    // The protocol is known from the first byte, read without taking it off
    // the connection, so the socket that takes over still sees all of it.
    auto *notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    // The notifier fires once; it is disabled at once so that the peek in acceptSniffed is not
    // repeated, then deleted later.
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier, descriptor] {
        notifier->setEnabled(false);
        notifier->deleteLater();
        acceptSniffed(descriptor);
    });
}

void PageServer::acceptSniffed(qintptr descriptor)
{
    char first = 0;
    // MSG_PEEK leaves the byte queued for the socket that takes over. A connection that closes or
    // errors before sending anything counts as plain.
    const bool tls = ::recv(int(descriptor), &first, 1, MSG_PEEK) == 1 && first == TlsHandshakeRecord;
    QTcpSocket *socket = nullptr;
    if (tls) {
        auto *secure = new QSslSocket(this);
        secure->setSocketDescriptor(descriptor);
        secure->setLocalCertificate(QSslCertificate(readFile(CertificateFile)));
        secure->setPrivateKey(QSslKey(readFile(KeyFile), QSsl::Rsa));
        secure->startServerEncryption();
        socket = secure;
    } else {
        socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
    }
    addPendingConnection(socket);
    // The constructor's handler only collects sockets when newConnection is emitted, so it is
    // emitted here once this socket is queued.
    emit newConnection();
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
    // For "GET /a?x=1 HTTP/1.1", the target is "/a?x=1", which is recorded with its query, and
    // "/a" is the key used to look up the page.
    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    const QString target = requestLine.size() > 1 ? QString::fromLatin1(requestLine.at(1)) : QString();
    m_requests << target;
    const QString path = QUrl(target).path();
    Page page = m_pages.value(path);
    // A page with an empty content type is treated as missing. It goes to the fallback if one is
    // set, and gets a 404 otherwise.
    if (page.type.isEmpty() && m_fallback)
        page = {"text/html; charset=utf-8", m_fallback(target)};
    QByteArray response;
    if (page.type.isEmpty()) {
        response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n";
    } else {
        response = "HTTP/1.1 200 OK\r\nContent-Type: " + page.type +
                   "\r\nContent-Length: " + QByteArray::number(page.body.size()) + "\r\n";
    }
    // The missing page's body is empty, so a 404 ends right after the headers. Connection: close
    // together with the disconnect marks the end of each answer.
    response += "Cache-Control: no-store\r\nConnection: close\r\n\r\n" + page.body;
    socket->write(response);
    socket->disconnectFromHost();
}
