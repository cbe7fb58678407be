#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The key under which a site's credentials are stored: the decoded host (the
// whole address when it has none), with ":" and the port when the address
// names one. So "http://a:8080/x" and "http://a/x" are different servers.
QString serverKey(const QUrl &url);

// A form value as an HTML form would send it: percent-encoded, spaces as
// "+" and "~" as "%7E".
QByteArray encodeFormValue(const QString &text);
