#pragma once

#include <QNetworkReply>
#include <QString>

// The one table of user-facing network error texts.
QString networkErrorText(QNetworkReply::NetworkError code);
