#include "bridge/nativeapi.h"

#include "app/diagnosticlog.h"
#include "bridge/bridgeorigin.h"
#include "shell/linkpolicy.h"

#include <QCoreApplication>
#include <QUrl>

NativeAPI::NativeAPI(QWebEnginePage *page) : m_page(page) {}

QString NativeAPI::version() const
{
    // The web app tells by the client's version which features it can use.
    return QCoreApplication::applicationVersion();
}

QString NativeAPI::gdInfo() const
{
    return bridgeActsFor(m_page) ? DiagnosticLog::text() : QString();
}

void NativeAPI::openUrl(const QString &url)
{
    if (!bridgeActsFor(m_page))
        return;
    LinkPolicy::openExternally(QUrl(url, QUrl::TolerantMode));
}
