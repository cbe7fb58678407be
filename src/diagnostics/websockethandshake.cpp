/*
 * Builds the client side of the WebSocket opening handshake: a random key, the upgrade request,
 * and the accept value the server must return for that key. parseResponse can be called again on a
 * growing buffer; it reports Incomplete until the blank line after the headers arrives. accepts
 * then checks the parsed response against the key sent.
 */
#include "diagnostics/websockethandshake.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace WebSocketHandshake {

namespace {

// Fixed by the WebSocket protocol (RFC 6455).
constexpr char AcceptGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
// Sixteen random bytes encode to 24 base64 characters.
constexpr int KeyBytes = 16;
constexpr char HeaderEnd[] = "\r\n\r\n";

// Matches a comma-separated header case-insensitively: "keep-alive, Upgrade" contains "upgrade".
bool hasToken(const QByteArray &value, const QByteArray &lowerCaseToken)
{
    const QList<QByteArray> tokens = value.split(',');
    for (const QByteArray &token : tokens)
        if (token.trimmed().toLower() == lowerCaseToken)
            return true;
    return false;
}

} // namespace

QByteArray newKey()
{
    QByteArray bytes(KeyBytes, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(QRandomGenerator::system()->bounded(256));
    return bytes.toBase64();
}

QByteArray acceptFor(const QByteArray &key)
{
    // The key is hashed as sent, as its base64 text, not decoded; the SHA-1 of key plus GUID is
    // returned in base64.
    return QCryptographicHash::hash(QByteArray(key + AcceptGuid), QCryptographicHash::Sha1).toBase64();
}

QByteArray request(const QByteArray &path, const QByteArray &hostAndPort, const QByteArray &origin,
                   const QByteArray &key)
{
    return "GET " + path + " HTTP/1.1\r\nHost: " + hostAndPort +
           "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key +
           "\r\nSec-WebSocket-Version: 13\r\nOrigin: " + origin + "\r\n\r\n";
}

QByteArray Response::header(const QByteArray &lowerCaseName) const
{
    for (const auto &[name, value] : headers)
        if (name == lowerCaseName)
            return value;
    return QByteArray();
}

Response parseResponse(const QByteArray &received)
{
    Response response;
    const int end = received.indexOf(HeaderEnd);
    // Without the blank line the answer may still be arriving, unless it has already passed
    // MaxResponseBytes.
    if (end < 0) {
        if (received.size() > MaxResponseBytes)
            response.state = Response::State::Malformed;
        return response;
    }
    if (end > MaxResponseBytes) {
        response.state = Response::State::Malformed;
        return response;
    }
    // Splitting on '\n' and trimming each line accepts both CRLF and bare LF line ends.
    const QList<QByteArray> lines = received.left(end).split('\n');
    // "HTTP/1.1 101 Switching Protocols"
    const QByteArray statusLine = lines.first().trimmed();
    const int firstSpace = statusLine.indexOf(' ');
    const int secondSpace = firstSpace < 0 ? -1 : statusLine.indexOf(' ', firstSpace + 1);
    // The code lies between the first two spaces: "HTTP/1.1 101 Switching Protocols" gives "101"
    // and the reason "Switching Protocols"; "HTTP/1.1 101" gives an empty reason.
    const QByteArray code = firstSpace < 0
                                ? QByteArray()
                                : statusLine.mid(firstSpace + 1, secondSpace < 0 ? -1 : secondSpace - firstSpace - 1);
    bool numeric = false;
    // The code must be exactly three digits and at least 100.
    const int status = code.size() == 3 ? code.toInt(&numeric) : 0;
    if (!statusLine.startsWith("HTTP/") || !numeric || status < 100) {
        response.state = Response::State::Malformed;
        return response;
    }
    response.status = status;
    response.reason = secondSpace < 0 ? QByteArray() : statusLine.mid(secondSpace + 1);
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const int colon = line.indexOf(':');
        // A line with no colon, or one that starts with a colon, makes the whole answer Malformed,
        // discarding the status already read.
        if (colon <= 0) {
            Response malformed;
            malformed.state = Response::State::Malformed;
            return malformed;
        }
        // Repeated headers are all kept in order; header() returns the first.
        response.headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }
    response.state = Response::State::Complete;
    return response;
}

bool accepts(const Response &response, const QByteArray &key)
{
    // Status must be exactly 101.
    return response.state == Response::State::Complete && response.status == 101 &&
           hasToken(response.header("upgrade"), "websocket") && hasToken(response.header("connection"), "upgrade") &&
           response.header("sec-websocket-accept") == acceptFor(key);
}

} // namespace WebSocketHandshake
