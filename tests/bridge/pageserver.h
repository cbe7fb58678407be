#pragma once

#include <QHash>
#include <QStringList>
#include <QTcpServer>

// A tiny HTTP server on the loopback address for web engine tests: it serves
// fixed pages by path and remembers every path asked for.
class PageServer : public QTcpServer
{
    Q_OBJECT

public:
    explicit PageServer(QObject *parent = nullptr);

    bool start();
    QString baseUrl() const; // http://127.0.0.1:<port>
    void setPage(const QString &path, const QByteArray &body, const QByteArray &type = "text/html; charset=utf-8");
    QStringList requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

private:
    void answer(QTcpSocket *socket);

    struct Page {
        QByteArray type;
        QByteArray body;
    };
    QHash<QString, Page> m_pages;
    QStringList m_requests;
};
