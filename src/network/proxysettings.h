#pragma once

#include <QNetworkProxy>
#include <optional>

// The proxy that the settings ask for: nullopt when the application proxy
// is to be left untouched ("no proxy"). The manual proxy's password is not
// in the settings; the caller passes it in from the secret store.
std::optional<QNetworkProxy> configuredProxy(const QString &password = QString());

// Makes the configured proxy the application proxy, which the web engine
// follows too. Read once per run, before the home page loads. Moves a
// clear-text password of an older version into the secret store first.
void applyProxySettings();
