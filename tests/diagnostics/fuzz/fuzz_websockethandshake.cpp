// libFuzzer target: the reader of a WebSocket handshake answer, which comes
// from the network (the service, or whatever sits in between).
#include "diagnostics/websockethandshake.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const WebSocketHandshake::Response response = WebSocketHandshake::parseResponse(bytes);
    if (response.state == WebSocketHandshake::Response::State::Complete) {
        (void)response.header("sec-websocket-accept");
        (void)WebSocketHandshake::accepts(response, "dGhlIHNhbXBsZSBub25jZQ==");
    }
    return 0;
}
