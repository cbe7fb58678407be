/*
 * Tests the network helpers on their own: how proxy settings become a QNetworkProxy and when they
 * are applied to the whole application, exact host matching in the request interceptor, the table
 * of user-facing texts for QNetworkReply errors, and a reply watchdog against a local server that
 * never answers. Each test writes the settings it needs, because init clears the application's
 * QSettings store before every test function and data row. The last test needs the event loop to
 * run, since it waits on the reply's finished signal.
 */
#include "network/networkerrors.h"
#include "network/proxysettings.h"
#include "network/replytimeout.h"
#include "network/webrequestinterceptor.h"
#include "settings/endpoints.h"
#include "settings/settings.h"
#include "testenvironment.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>

class TestNetwork : public QObject
{
    Q_OBJECT

private slots:
    // Clearing here keeps a proxy or other value written by one row from being read by the next
    // row or test.
    void init() { QSettings(QStringLiteral("kestrelhub"), QStringLiteral("kestrelhub")).clear(); }

    // use and kind are the raw setting values, applied says whether a proxy comes back at all, and
    // type is the expected QNetworkProxy type. Any manual kind other than 0 is read as SOCKS5, as
    // the third row shows, and use values 2 and 9 both give no proxy.
    void proxyKinds_data()
    {
        QTest::addColumn<int>("use");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<int>("type");
        QTest::newRow("manual http") << 3 << 0 << true << int(QNetworkProxy::HttpProxy);
        QTest::newRow("manual socks5") << 3 << 1 << true << int(QNetworkProxy::Socks5Proxy);
        QTest::newRow("manual other kind") << 3 << 7 << true << int(QNetworkProxy::Socks5Proxy);
        QTest::newRow("system") << 1 << 0 << true << int(QNetworkProxy::DefaultProxy);
        QTest::newRow("none") << 2 << 0 << false << 0;
        QTest::newRow("unknown") << 9 << 0 << false << 0;
    }
    void proxyKinds()
    {
        QFETCH(int, use);
        QFETCH(int, kind);
        QFETCH(bool, applied);
        QFETCH(int, type);
        writeSetting(Keys::UseProxyType, use);
        writeSetting(Keys::ProxyType, kind);
        writeSetting(Keys::ProxyHostName, QStringLiteral("proxy.local"));
        writeSetting(Keys::ProxyPort, 3128);
        writeSetting(Keys::ProxyUsername, QStringLiteral("ann"));
        // The password is passed in as an argument rather than stored as a setting, yet it still
        // ends up on the manual proxy.
        const std::optional<QNetworkProxy> proxy = configuredProxy(QStringLiteral("secret"));
        QCOMPARE(proxy.has_value(), applied);
        if (!applied)
            return;
        QCOMPARE(int(proxy->type()), type);
        if (use == 3) {
            QCOMPARE(proxy->hostName(), QStringLiteral("proxy.local"));
            QCOMPARE(proxy->port(), quint16(3128));
            QCOMPARE(proxy->user(), QStringLiteral("ann"));
            QCOMPARE(proxy->password(), QStringLiteral("secret"));
        } else {
            // For the system row the result carries only its type: the host and port written above
            // are not copied in.
            QVERIFY(proxy->hostName().isEmpty());
            QCOMPARE(proxy->port(), quint16(0));
        }
    }

    // Setting 2 must leave the application proxy already in place untouched. Switching to 3
    // replaces it, and since this test wrote no host name, the new proxy's host is empty.
    void noProxyLeavesTheApplicationProxyAlone()
    {
        const QNetworkProxy before(QNetworkProxy::HttpProxy, QStringLiteral("kept.local"), 8080);
        QNetworkProxy::setApplicationProxy(before);
        writeSetting(Keys::UseProxyType, 2);
        applyProxySettings();
        QCOMPARE(QNetworkProxy::applicationProxy().hostName(), QStringLiteral("kept.local"));
        writeSetting(Keys::UseProxyType, 3);
        applyProxySettings();
        QCOMPARE(QNetworkProxy::applicationProxy().hostName(), QString());
        // Puts back no proxy, so the application-wide proxy set here does not carry over into
        // later tests.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }

    // Blocking is case-sensitive and whole-host: neither a different letter case nor a sub-domain
    // of the listed host matches, and an unrelated host passes.
    void interceptorMatchesTheHostExactly_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("exact") << "analytics.test.invalid" << true;
        QTest::newRow("other case") << "Analytics.test.invalid" << false;
        QTest::newRow("sub-domain") << "a.analytics.test.invalid" << false;
        QTest::newRow("service") << "app.test.invalid" << false;
    }
    void interceptorMatchesTheHostExactly()
    {
        QFETCH(QString, host);
        QFETCH(bool, blocked);
        QCOMPARE(WebUrlRequestInterceptor::blocks(host, QStringLiteral("analytics.test.invalid")), blocked);
    }

    void errorTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused") << int(QNetworkReply::ConnectionRefusedError) << "Server refused the connection";
        QTest::newRow("closed") << int(QNetworkReply::RemoteHostClosedError) << "Server closed the connection";
        QTest::newRow("not found") << int(QNetworkReply::HostNotFoundError) << "Server not found";
        QTest::newRow("timeout") << int(QNetworkReply::TimeoutError) << "Connection timed out";
        QTest::newRow("ssl") << int(QNetworkReply::SslHandshakeFailedError) << "Untrusted connection";
        QTest::newRow("temporary") << int(QNetworkReply::TemporaryNetworkFailureError) << "Temporary network failure";
        QTest::newRow("unknown network") << int(QNetworkReply::UnknownNetworkError) << "Unknown network error";
        QTest::newRow("proxy refused") << int(QNetworkReply::ProxyConnectionRefusedError) << "Proxy connection refused";
        QTest::newRow("proxy not found") << int(QNetworkReply::ProxyNotFoundError) << "Proxy server not found";
        QTest::newRow("proxy timeout") << int(QNetworkReply::ProxyTimeoutError) << "Proxy connection timed out";
        QTest::newRow("proxy auth") << int(QNetworkReply::ProxyAuthenticationRequiredError)
                                    << "Proxy authentication required";
        QTest::newRow("denied") << int(QNetworkReply::ContentAccessDenied) << "Content Access Denied";
        QTest::newRow("content") << int(QNetworkReply::ContentNotFoundError) << "Content not found";
        QTest::newRow("protocol") << int(QNetworkReply::ProtocolUnknownError) << "Protocol Unknown Error";
        // Cancelled and no-error codes have no entry of their own and fall back to the generic
        // text, which the timeout test below relies on.
        QTest::newRow("cancelled") << int(QNetworkReply::OperationCanceledError) << "Unknown Error";
        QTest::newRow("no error") << int(QNetworkReply::NoError) << "Unknown Error";
    }
    void errorTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(networkErrorText(QNetworkReply::NetworkError(code)), text);
    }

    // A server that accepts and never answers: the watchdog ends the reply
    // as cancelled, which the table reports as "Unknown Error".
    void replyTimeoutCancelsAHangingReply()
    {
        // With no port given, the server takes any free local port; it never reads or writes on a
        // connection, so the request hangs.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QNetworkAccessManager manager;
        // Bypasses any application or system proxy so the request goes straight to the silent
        // local socket.
        manager.setProxy(QNetworkProxy::NoProxy);
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()))));
        // The watchdog is attached right after the request is issued; the spy's 5000 ms wait below
        // leaves it ample room to fire and abort the reply.
        new ReplyTimeout(reply, 300);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        QCOMPARE(networkErrorText(reply->error()), QStringLiteral("Unknown Error"));
        delete reply;
    }
};

KH_TEST_MAIN(TestNetwork)
#include "tst_network.moc"
