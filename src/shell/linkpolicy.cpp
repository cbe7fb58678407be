/*
 * Decides how the client treats addresses. It recognises and strips the query marker that sends a
 * link to the system browser, and it hands only http, https and mailto addresses to the desktop.
 * It also compares and formats origins, and it takes the service's origin from the home page
 * address in the settings.
 */
#include "shell/linkpolicy.h"

#include "settings/settings.h"

#include <QDesktopServices>
#include <QUrlQuery>
#include <QtDebug>

namespace LinkPolicy {

bool hasBrowserMarker(const QUrl &url)
{
    const QUrlQuery query(url);
    // The item must be present and hold exactly the marker value; any other value, or no item at
    // all, gives false.
    return query.hasQueryItem(QLatin1String(MarkerItem)) &&
           query.queryItemValue(QLatin1String(MarkerItem)) == QLatin1String(MarkerValue);
}

QUrl withoutBrowserMarker(const QUrl &url)
{
    QUrlQuery query(url);
    query.removeAllQueryItems(QLatin1String(MarkerItem));
    QUrl result = url;
    if (query.isEmpty())
        result.setQuery(QString());
    else
        result.setQuery(query);
    return result;
}

bool isExternallyOpenable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // The scheme is compared in lower case, so "HTTPS:" passes too.
    return url.isValid() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"));
}

bool isEngineScheme(const QString &scheme)
{
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("about"),
                                        QStringLiteral("data"), QStringLiteral("blob"), QStringLiteral("qrc"),
                                        QStringLiteral("ws"),   QStringLiteral("wss"),  QStringLiteral("filesystem")};
    return schemes.contains(scheme.toLower());
}

bool openExternally(const QUrl &url)
{
    if (!isExternallyOpenable(url)) {
        qWarning("Refused to open %s outside the client", qPrintable(url.toDisplayString()));
        return false;
    }
    return QDesktopServices::openUrl(url);
}

namespace {

int defaultPort(const QUrl &url)
{
    // Any scheme other than https, compared without regard to case, gets 80.
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
}

} // namespace

bool isSameOrigin(const QUrl &a, const QUrl &b)
{
    return a.isValid() && b.isValid() && a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

QString originText(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return QString();
    QUrl origin;
    origin.setScheme(url.scheme().toLower());
    // The engine shows host names in their ASCII (punycode) form.
    origin.setHost(url.host(QUrl::FullyEncoded).toLower());
    const int port = url.port(defaultPort(url));
    if (port != defaultPort(url))
        origin.setPort(port);
    return origin.toString(QUrl::FullyEncoded);
}

QString serviceOriginText()
{
    return originText(QUrl(homePageUrl()));
}

bool isServiceOrigin(const QUrl &url)
{
    return isSameOrigin(url, QUrl(homePageUrl()));
}

} // namespace LinkPolicy
