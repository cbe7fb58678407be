/*
 * Resolves the service addresses. Each one takes its environment variable when that is set and not
 * empty, otherwise the value fixed at build time, and drops any trailing slashes so callers can
 * append paths that begin with "/". The proxy test address keeps its slash and skips that
 * trimming. The appcast address uses the content server only when the environment overrides it,
 * and otherwise the built-in configuration file.
 */
#include "settings/endpoints.h"

#include "settings/buildconfig.h"
#include "settings/settings.h"

namespace Endpoints {
namespace {

QString fromEnvironment(const char *variable, const char *builtIn)
{
    QString value = qEnvironmentVariable(variable);
    if (value.isEmpty())
        value = QString::fromUtf8(builtIn);
    // Every trailing slash goes, so "a//" becomes "a", and a value made only of slashes ends up
    // empty.
    while (value.endsWith(QLatin1Char('/')))
        value.chop(1);
    return value;
}

} // namespace

QString serviceUrl() { return fromEnvironment(ServiceUrlVariable, KH_BUILD_SERVICE_URL); }
QString contentUrl() { return fromEnvironment(ContentUrlVariable, KH_BUILD_CONTENT_URL); }
QString helpUrl() { return fromEnvironment(HelpUrlVariable, KH_BUILD_HELP_URL); }
QString analyticsHost() { return fromEnvironment(AnalyticsHostVariable, KH_BUILD_ANALYTICS_HOST); }
QString organizationDomain() { return QString::fromUtf8(KH_BUILD_ORGANIZATION_DOMAIN); }

QString proxyTestUrl()
{
    // The test page is a root address, so its slash is part of it.
    QString value = qEnvironmentVariable(ProxyTestUrlVariable);
    return value.isEmpty() ? QString::fromUtf8(KH_BUILD_PROXY_TEST_URL) : value;
}

QString appcastUrl()
{
    if (qEnvironmentVariableIsSet(ContentUrlVariable))
        return contentUrl() + QLatin1String(AppcastPath);
    return readBuiltInSetting(QStringLiteral("Update"), QStringLiteral("updateSvrAddr"),
                              QString(contentUrl() + QLatin1String(AppcastFallbackPath)))
        .toString();
}

} // namespace Endpoints
