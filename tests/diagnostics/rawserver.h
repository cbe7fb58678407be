#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <functional>

// A loopback server that reads one request header per connection and writes
// whatever `answer` makes of it (nothing at all when it returns null), then
// closes. With a certificate it speaks TLS. Plays a broken service, a
// silent one, or a proxy that wants a password.
class RawServer : public QTcpServer
{
    Q_OBJECT

public:
    explicit RawServer(std::function<QByteArray(const QByteArray &request)> answer, QObject *parent = nullptr);

    bool start();
    quint16 port() const { return serverPort(); }
    void useTls(const QSslCertificate &certificate, const QSslKey &key);
    QList<QByteArray> requests() const { return m_requests; }

    // A port on the loopback address where nothing listens.
    static quint16 closedPort();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    std::function<QByteArray(const QByteArray &)> m_answer;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QList<QByteArray> m_requests;
};
