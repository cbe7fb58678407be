#include "network/proxysettings.h"

#include "settings/settings.h"

std::optional<QNetworkProxy> configuredProxy()
{
    switch (readInt(Keys::UseProxyType)) {
    case int(ProxyUse::Manual): {
        QNetworkProxy proxy(readInt(Keys::ProxyType) == 0 ? QNetworkProxy::HttpProxy : QNetworkProxy::Socks5Proxy);
        proxy.setHostName(readSetting(Keys::ProxyHostName).toString());
        proxy.setPort(quint16(readInt(Keys::ProxyPort)));
        proxy.setUser(readSetting(Keys::ProxyUsername).toString());
        proxy.setPassword(readSetting(Keys::ProxyPassword).toString());
        return proxy;
    }
    case int(ProxyUse::System):
        return QNetworkProxy(QNetworkProxy::DefaultProxy);
    default:
        return std::nullopt;
    }
}

void applyProxySettings()
{
    if (const std::optional<QNetworkProxy> proxy = configuredProxy())
        QNetworkProxy::setApplicationProxy(*proxy);
}
