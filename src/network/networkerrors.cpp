/*
 * Maps a network reply's error code to a short text for the user, translated in the "FileHelper"
 * context. Codes without an entry get a generic text that is not translated.
 */
#include "network/networkerrors.h"

#include <QCoreApplication>

QString networkErrorText(QNetworkReply::NetworkError code)
{
    // QT_TRANSLATE_NOOP only marks each text for the translation tools and yields it unchanged;
    // the lookup happens once, at the end.
    const char *text = nullptr;
    switch (code) {
    case QNetworkReply::ConnectionRefusedError: text = QT_TRANSLATE_NOOP("FileHelper", "Server refused the connection"); break;
    case QNetworkReply::RemoteHostClosedError: text = QT_TRANSLATE_NOOP("FileHelper", "Server closed the connection"); break;
    case QNetworkReply::HostNotFoundError: text = QT_TRANSLATE_NOOP("FileHelper", "Server not found"); break;
    case QNetworkReply::TimeoutError: text = QT_TRANSLATE_NOOP("FileHelper", "Connection timed out"); break;
    case QNetworkReply::SslHandshakeFailedError: text = QT_TRANSLATE_NOOP("FileHelper", "Untrusted connection"); break;
    case QNetworkReply::TemporaryNetworkFailureError: text = QT_TRANSLATE_NOOP("FileHelper", "Temporary network failure"); break;
    case QNetworkReply::UnknownNetworkError: text = QT_TRANSLATE_NOOP("FileHelper", "Unknown network error"); break;
    case QNetworkReply::ProxyConnectionRefusedError: text = QT_TRANSLATE_NOOP("FileHelper", "Proxy connection refused"); break;
    case QNetworkReply::ProxyNotFoundError: text = QT_TRANSLATE_NOOP("FileHelper", "Proxy server not found"); break;
    case QNetworkReply::ProxyTimeoutError: text = QT_TRANSLATE_NOOP("FileHelper", "Proxy connection timed out"); break;
    case QNetworkReply::ProxyAuthenticationRequiredError: text = QT_TRANSLATE_NOOP("FileHelper", "Proxy authentication required"); break;
    case QNetworkReply::ContentAccessDenied: text = QT_TRANSLATE_NOOP("FileHelper", "Content Access Denied"); break;
    case QNetworkReply::ContentNotFoundError: text = QT_TRANSLATE_NOOP("FileHelper", "Content not found"); break;
    // This code, and any code not listed, returns English text at once and skips translation.
    case QNetworkReply::ProtocolUnknownError: return QStringLiteral("Protocol Unknown Error");
    default: return QStringLiteral("Unknown Error");
    }
    // The context must match the one the texts were marked with, or the translators' entries are
    // not found.
    return QCoreApplication::translate("FileHelper", text);
}
