#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The opening handshake of a WebSocket connection, as far as the connection
// check needs it: the request it sends and the reading of the answer.
namespace WebSocketHandshake {

// An answer longer than this is not a handshake; the reader stops there.
inline constexpr int MaxResponseBytes = 16 * 1024;

// A fresh random Sec-WebSocket-Key (16 random bytes, base64).
QByteArray newKey();
// The Sec-WebSocket-Accept value a server must answer to `key`.
QByteArray acceptFor(const QByteArray &key);
// The request for `path` on `hostAndPort`, sent with `origin`.
QByteArray request(const QByteArray &path, const QByteArray &hostAndPort, const QByteArray &origin,
                   const QByteArray &key);

struct Response {
    enum class State { Incomplete, Complete, Malformed };
    State state = State::Incomplete;
    int status = 0;
    QByteArray reason;
    // Names in lower case, values trimmed, in the order received.
    QList<QPair<QByteArray, QByteArray>> headers;

    QByteArray header(const QByteArray &lowerCaseName) const;
};

// Reads the status line and headers from the bytes received so far.
Response parseResponse(const QByteArray &received);

// True when `response` completes the handshake for `key`: status 101,
// "Upgrade: websocket", a "Connection" that names "Upgrade", and the right
// accept value.
bool accepts(const Response &response, const QByteArray &key);

} // namespace WebSocketHandshake
