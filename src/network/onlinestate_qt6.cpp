/*
 * Qt 6 form, through the reachability feature of network information.
 */
#include "network/onlinestate.h"

#include <QNetworkInformation>

void watchOnlineState(QObject *context, std::function<void(bool online)> changed)
{
    // When no backend with reachability loads, nothing is connected and changed never runs.
    if (!QNetworkInformation::instance() && !QNetworkInformation::load(QNetworkInformation::Feature::Reachability))
        return;
    QObject::connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, context,
                     [changed](QNetworkInformation::Reachability reachability) {
                         // Only full Online counts as online; any lesser reachability is reported
                         // as offline.
                         changed(reachability == QNetworkInformation::Reachability::Online);
                     });
}
