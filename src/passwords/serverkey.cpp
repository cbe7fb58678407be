/*
 * Builds the key that credentials are stored under for one server, and encodes form values the way
 * a browser submits them.
 */
#include "passwords/serverkey.h"

QString serverKey(const QUrl &url)
{
    QString key = url.host(QUrl::FullyDecoded);
    if (key.isEmpty())
        key = url.toString();
    if (url.port() != -1)
        key += QLatin1Char(':') + QString::number(url.port());
    return key;
}

QByteArray encodeFormValue(const QString &text)
{
    QByteArray encoded = QUrl::toPercentEncoding(text, QByteArrayLiteral(" "));
    encoded.replace(' ', '+');
    encoded.replace("~", "%7E");
    return encoded;
}
