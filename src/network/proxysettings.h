#pragma once

#include <QNetworkProxy>
#include <optional>

// The proxy that the settings ask for: nullopt when the application proxy
// is to be left untouched ("no proxy").
std::optional<QNetworkProxy> configuredProxy();

// Makes the configured proxy the application proxy, which the web engine
// follows too. Read once per run, before the home page loads.
void applyProxySettings();
