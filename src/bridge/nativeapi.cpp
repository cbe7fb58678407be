#include "bridge/nativeapi.h"

#include "app/diagnosticlog.h"
#include "bridge/bridgeorigin.h"
#include "shell/linkpolicy.h"

#include <QUrl>

namespace {

// The bridge's version, which the web app reads to know what it may call;
// it changes with the bridge, not with the program's releases.
constexpr char BridgeVersion[] = "1.13";

} // namespace

NativeAPI::NativeAPI(QWebEnginePage *page) : m_page(page) {}

QString NativeAPI::version() const
{
    return QLatin1String(BridgeVersion);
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
