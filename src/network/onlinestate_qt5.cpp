/*
 * Qt 5 form, through the bearer manager.
 */
#include "network/onlinestate.h"

#include <QNetworkConfigurationManager>

void watchOnlineState(QObject *context, std::function<void(bool online)> changed)
{
    // The manager is a child of context, so the manager and its connection end with context.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    auto *configurations = new QNetworkConfigurationManager(context);
    QObject::connect(configurations, &QNetworkConfigurationManager::onlineStateChanged, context, std::move(changed));
    QT_WARNING_POP
}
