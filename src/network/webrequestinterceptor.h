#pragma once

#include <QString>
#include <QWebEngineUrlRequestInterceptor>

// Keeps the analytics host out of every page. Called on the engine's I/O
// thread: it reads only the request and a host fixed at construction.
class WebUrlRequestInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    explicit WebUrlRequestInterceptor(QObject *parent = nullptr);
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

    // An exact, case-sensitive comparison of the request's host.
    static bool blocks(const QString &requestHost, const QString &blockedHost);

private:
    const QString m_blockedHost;
};
