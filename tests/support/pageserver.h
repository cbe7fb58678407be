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
    void setPage(const QString &path, const QByteArray &body, const QByteArray &type = "text/html; charset=utf-8");
    void removePage(const QString &path) { m_pages.remove(path); }
    // Answers paths without a page of their own, given the whole request
    // target (path and query); unset, they get 404.
    void setFallback(std::function<QByteArray(const QString &target)> page) { m_fallback = std::move(page); }
    QStringList requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

private:
    void answer(QTcpSocket *socket);

    struct Page {
        QByteArray type;
        QByteArray body;
    };
    QHash<QString, Page> m_pages;
    std::function<QByteArray(const QString &target)> m_fallback;
    QStringList m_requests;
};
