/*
 * Unit checks of the WebSocket handshake helpers: the accept value for a key, fresh random keys,
 * the upgrade request text, and the parsing of a server's answer. Each answer goes through
 * parseResponse, which reports a state (Incomplete, Complete or Malformed) and a status. accepts
 * then judges the parsed response against the key. Only a complete 101 answer with an Upgrade
 * header, a Connection header holding an upgrade token and the matching accept value is accepted.
 */
#include "diagnostics/websockethandshake.h"
#include "testenvironment.h"

using namespace WebSocketHandshake;
using State = Response::State;
// Registers State with the meta-type system, so it can serve as a QTest data column.
Q_DECLARE_METATYPE(WebSocketHandshake::Response::State)

namespace {
// The example of the WebSocket protocol's own description.
constexpr char Key[] = "dGhlIHNhbXBsZSBub25jZQ==";
constexpr char Accept[] = "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=";
} // namespace

class TestWebSocketHandshake : public QObject
{
    Q_OBJECT

private slots:
    void acceptValue() { QCOMPARE(acceptFor(Key), QByteArray(Accept)); }

    void keysAreFreshAndWellFormed()
    {
        const QByteArray first = newKey();
        // A key must decode to 16 bytes, and two calls in a row must differ.
        QCOMPARE(QByteArray::fromBase64(first).size(), 16);
        QVERIFY(first != newKey());
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<State>("state");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("accepted");

        // This answer also feeds the "header not yet complete" row, cut to its first 40 bytes.
        const QByteArray good = QByteArray("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                                           "Connection: Upgrade\r\nSec-WebSocket-Accept: ") +
                                Accept + "\r\n\r\n";
        QTest::newRow("accepted") << good << State::Complete << 101 << true;
        QTest::newRow("header names and tokens in any case, extra tokens")
            << QByteArray("HTTP/1.1 101 x\r\nUPGRADE: WebSocket\r\nconnection: keep-alive, upgrade\r\n"
                          "sec-websocket-accept: ") +
                   Accept + "\r\n\r\n"
            << State::Complete << 101 << true;
        QTest::newRow("wrong accept value")
            << QByteArray("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Accept: AAAA\r\n\r\n")
            << State::Complete << 101 << false;
        QTest::newRow("no Connection: Upgrade")
            << QByteArray("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nSec-WebSocket-Accept: ") + Accept +
                   "\r\n\r\n"
            << State::Complete << 101 << false;
        QTest::newRow("not found") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")
                                   << State::Complete << 404 << false;
        // The headers are right, yet status 200 is refused, so only 101 counts as an upgrade.
        QTest::newRow("a proxy's page with the right headers but status 200")
            << QByteArray("HTTP/1.1 200 OK\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ") +
                   Accept + "\r\n\r\n"
            << State::Complete << 200 << false;
        // The 40 bytes hold the whole status line, yet the status stays 0 because the blank line
        // that ends the header has not arrived.
        QTest::newRow("header not yet complete") << good.left(40) << State::Incomplete << 0 << false;
        QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH_9.2\r\n\r\n") << State::Malformed << 0 << false;
        // "1011" has four digits, which makes the answer malformed rather than a status.
        QTest::newRow("status not three digits")
            << QByteArray("HTTP/1.1 1011 x\r\n\r\n") << State::Malformed << 0 << false;
        QTest::newRow("header line without colon")
            << QByteArray("HTTP/1.1 101 x\r\nUpgrade websocket\r\n\r\n") << State::Malformed << 0 << false;
        // With no end of header and MaxResponseBytes of padding, the answer must be reported as
        // Malformed rather than stay Incomplete forever.
        QTest::newRow("endless header") << QByteArray("HTTP/1.1 101 x\r\nX: ") + QByteArray(MaxResponseBytes, 'a')
                                        << State::Malformed << 0 << false;
    }
    void answers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(State, state);
        QFETCH(int, status);
        QFETCH(bool, accepted);
        const Response response = parseResponse(answer);
        QCOMPARE(response.state, state);
        QCOMPARE(response.status, status);
        QCOMPARE(accepts(response, Key), accepted);
    }

    void requestAsksForAnUpgrade()
    {
        // The arguments are the path, the Host value, the Origin value and the key, each checked
        // below in its own header line.
        const QByteArray text = request("/socket", "127.0.0.1:8080", "http://127.0.0.1:8080", Key);
        QVERIFY(text.startsWith("GET /socket HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n"));
        for (const char *header : {"Upgrade: websocket\r\n", "Connection: Upgrade\r\n", "Sec-WebSocket-Version: 13\r\n",
                                   "Origin: http://127.0.0.1:8080\r\n"})
            QVERIFY2(text.contains(header), header);
        QVERIFY(text.contains(QByteArray(QByteArray("Sec-WebSocket-Key: ") + Key + "\r\n")));
        QVERIFY(text.endsWith("\r\n\r\n"));
    }
};

KH_TEST_MAIN(TestWebSocketHandshake)
#include "tst_websockethandshake.moc"
