/*
 * Blocks every web request whose host is exactly the analytics host read at construction.
 */
#include "network/webrequestinterceptor.h"

#include "settings/endpoints.h"

WebUrlRequestInterceptor::WebUrlRequestInterceptor(QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent), m_blockedHost(Endpoints::analyticsHost())
{
}

void WebUrlRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (blocks(info.requestUrl().host(QUrl::FullyDecoded), m_blockedHost))
        info.block(true);
}

bool WebUrlRequestInterceptor::blocks(const QString &requestHost, const QString &blockedHost)
{
    // An empty blocked host blocks nothing, not even requests whose host is empty.
    return !blockedHost.isEmpty() && requestHost == blockedHost;
}
