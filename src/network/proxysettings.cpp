#include "network/proxysettings.h"

#include "network/proxypasswordstore.h"
#include "settings/settings.h"

std::optional<QNetworkProxy> configuredProxy(const QString &password)
{
    switch (readInt(Keys::UseProxyType)) {
    case int(ProxyUse::Manual): {
        QNetworkProxy proxy(readInt(Keys::ProxyType) == 0 ? QNetworkProxy::HttpProxy : QNetworkProxy::Socks5Proxy);
        proxy.setHostName(readSetting(Keys::ProxyHostName).toString());
        proxy.setPort(quint16(readInt(Keys::ProxyPort)));
        proxy.setUser(readSetting(Keys::ProxyUsername).toString());
        proxy.setPassword(password);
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
    // A password that could not be moved yet is still used from the file.
    QString password = ProxyPasswordStore::migrateLegacyPassword();
    // Only a manual proxy has a password; nobody else wakes the store.
    if (password.isEmpty() && readInt(Keys::UseProxyType) == int(ProxyUse::Manual)) {
        if (ProxyPasswordStore::readNow(&password) == ProxyPasswordStore::Status::Unavailable)
            qWarning("The manual proxy is used without its password: no secret store answered");
    }
    if (const std::optional<QNetworkProxy> proxy = configuredProxy(password))
        QNetworkProxy::setApplicationProxy(*proxy);
}
