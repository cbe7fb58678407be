#pragma once

#include <QHash>
#include <QStringList>
#include <QTcpServer>
#include <functional>

// A tiny HTTP server on the loopback address for web engine tests: it serves
// fixed pages by path and remembers every path asked for.
class PageServer : public QTcpServer
{
    Q_OBJECT

public:
    explicit PageServer(QObject *parent = nullptr);

    // On a free port, or on one the test environment holds for it.
    bool start(int reservedPort = 0);
    QString baseUrl() const; // http://127.0.0.1:<port>
    // Also speaks TLS on the same port, with the test certificate for
    // 127.0.0.1 in tests/support/data (self-signed: a page has to accept it).
    // So https://127.0.0.1:<port> and http://127.0.0.1:<port> are one server
    // to anything that leaves the scheme out. False when TLS is unavailable.
    bool enableTls();
    QString secureBaseUrl() const; // https://127.0.0.1:<port>
    void setPage(const QString &path, const QByteArray &body, const QByteArray &type = "text/html; charset=utf-8");
    void removePage(const QString &path) { m_pages.remove(path); }
    // Answers paths without a page of their own, given the whole request
    // target (path and query); unset, they get 404.
    void setFallback(std::function<QByteArray(const QString &target)> page) { m_fallback = std::move(page); }
    QStringList requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void answer(QTcpSocket *socket);
    void acceptSniffed(qintptr descriptor);

    struct Page {
        QByteArray type;
        QByteArray body;
    };
    QHash<QString, Page> m_pages;
    std::function<QByteArray(const QString &target)> m_fallback;
    QStringList m_requests;
    bool m_tls = false;
};
