/*
 * Drives ConnectionChecker against the session's service and four RawServer instances that each
 * fail in one way: answering 502, speaking TLS with a self-signed certificate, ignoring a
 * WebSocket upgrade, or demanding proxy credentials. target() turns a fixture name into a Target
 * through targetFor, and run() starts a fresh checker on it and waits for its finished signal,
 * keeping the checker in m_checker so the returned reference stays valid until the next run.
 * failingStep is data-driven: each row names a fixture, the step expected to fail first, and
 * substrings of that step's finding and advice. The other slots cover the passing cases, the TLS
 * chain details, the report text and how the WebSocket address is derived.
 */
#include "diagnostics/connectionchecker.h"
#include "e2esession.h"
#include "rawserver.h"
#include "testenvironment.h"

#include <QFile>
#include <QSignalSpy>
#include <QSslConfiguration>

using namespace ConnectionCheck;
using Step = ConnectionCheck::Step;
using Outcome = ConnectionCheck::Outcome;

// Lets Step be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(ConnectionCheck::Step)

namespace {

// The only credentials the m_proxy server lets through.
constexpr char ProxyUser[] = "ann";
constexpr char ProxyPassword[] = "Proxy-Secret-4711";

// Minimal reply with an empty body; Connection: close matches RawServer closing after its one
// answer. For example "502 Bad Gateway" gives "HTTP/1.1 502 Bad Gateway\r\nContent-Length:
// 0\r\nConnection: close\r\n\r\n".
QByteArray httpAnswer(const QByteArray &statusLine)
{
    return "HTTP/1.1 " + statusLine + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

QByteArray readFile(const QString &name)
{
    // A missing file yields an empty array, which leaves the certificate or key null and fails the
    // check in initTestCase.
    QFile file(QStringLiteral(KH_DIAGNOSTICS_TEST_DATA "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QNetworkProxy httpProxy(quint16 port, const QString &user = QString(), const QString &password = QString())
{
    // Left-out user and password arguments give a proxy with no credentials, used by the
    // no-password and proxy-down fixtures.
    QNetworkProxy proxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port, user, password);
    return proxy;
}

// Outcome words in result order joined by spaces, such as "passed passed passed skipped skipped
// passed passed"; used both for comparison and as a readable failure message.
QString outcomes(const ConnectionChecker &checker)
{
    QStringList words;
    for (const StepResult &result : checker.results())
        words << ConnectionChecker::outcomeText(result.outcome);
    return words.join(QLatin1Char(' '));
}

} // namespace

// The connection check against services and proxies that fail in one way
// each: the right step fails with words that say why, and the rest are
// skipped because of it.
class TestConnectionCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // One service for all tests; failingStep and the private target() both post to it to
        // switch its WebSocket endpoint.
        m_service.reset(new E2eSession(m_environment.root()));
        QVERIFY(m_service->startService());

        const QSslCertificate certificate(readFile(QStringLiteral("selfsigned.crt")));
        const QSslKey key(readFile(QStringLiteral("selfsigned.key")), QSsl::Rsa);
        // Both files must parse, otherwise the TLS server and the trusted-certificate test would
        // be meaningless.
        QVERIFY(!certificate.isNull() && !key.isNull());
        m_certificate = certificate;

        // Parented to the test object, so each server keeps listening across all slots until the
        // test object is destroyed.
        m_badGateway = new RawServer([](const QByteArray &) { return httpAnswer("502 Bad Gateway"); }, this);
        QVERIFY(m_badGateway->start());
        m_tls = new RawServer([](const QByteArray &) { return httpAnswer("200 OK"); }, this);
        m_tls->useTls(certificate, key);
        QVERIFY(m_tls->start());
        // Answers pages at once but never the WebSocket upgrade.
        m_silentSocket = new RawServer(
            [](const QByteArray &request) {
                // Lowercasing the request makes the header match case-insensitive; the null answer
                // makes RawServer write nothing, so the upgrade hangs until the checker's own
                // limit runs out.
                return request.toLower().contains("upgrade: websocket") ? QByteArray() : httpAnswer("200 OK");
            },
            this);
        QVERIFY(m_silentSocket->start());
        // A proxy that lets through only the right user name and password.
        const QByteArray expected = "proxy-authorization: basic " +
                                    QByteArray(QByteArray(ProxyUser) + ':' + ProxyPassword).toBase64().toLower();
        m_proxy = new RawServer(
            [expected](const QByteArray &request) {
                if (request.toLower().contains(expected))
                    return httpAnswer("200 OK");
                // Any other request, with no credentials or with wrong ones, gets a 407 with a
                // Basic challenge, which is why two rows expect the same ProxyAuthentication
                // finding.
                return QByteArray("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic "
                                  "realm=\"test\"\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            },
            this);
        QVERIFY(m_proxy->start());
    }

    void failingStep_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<Step>("failing");
        QTest::addColumn<QString>("finding");
        QTest::addColumn<QString>("advice");

        QTest::newRow("unresolvable name") << "unresolvable" << Step::NameResolution << "could not be found"
                                           << "connected to a network";
        QTest::newRow("refused port") << "refused" << Step::Connection << "refused the connection"
                                      << "service may be down";
        // The default SSL configuration does not trust the self-signed certificate, so the TLS
        // step fails here.
        QTest::newRow("untrusted self-signed certificate") << "untrusted" << Step::Tls << "not trusted by this system"
                                                           << "authority this computer does not know";
        QTest::newRow("proxy without a password")
            << "proxy no password" << Step::ProxyAuthentication << "asks for a user name and password"
            << "Preferences > NetWork";
        QTest::newRow("proxy refuses the password")
            << "proxy wrong password" << Step::ProxyAuthentication << "asks for a user name and password"
            << "Preferences > NetWork";
        // The proxy's port refuses, so the failure is reported at the Connection step rather than
        // a proxy step, with advice about the proxy's port.
        QTest::newRow("proxy down") << "proxy down" << Step::Connection << "refused the connection"
                                    << "proxy's port";
        // A SOCKS5 proxy with an empty host name fails at the Proxy step itself, before any
        // connection is tried.
        QTest::newRow("manual proxy without host") << "proxy no host" << Step::Proxy << "no host name"
                                                   << "Preferences > NetWork";
        QTest::newRow("HTTP 502") << "bad gateway" << Step::HttpRequest << "502 Bad Gateway"
                                  << "Try again";
        QTest::newRow("service without WebSocket")
            << "no websocket" << Step::WebSocket << "did not accept a WebSocket connection (it answered 404"
            << "live updates";
        // The "5 s" in the finding is the WebSocket step's limit as the checker reports it.
        QTest::newRow("WebSocket upgrade never answered")
            << "silent websocket" << Step::WebSocket << "No answer within 5 s"
            << "live updates";
    }

    void failingStep()
    {
        QFETCH(QString, fixture);
        QFETCH(Step, failing);
        QFETCH(QString, finding);
        QFETCH(QString, advice);

        // The "no websocket" fixture switched the endpoint off inside target(); it is switched
        // back on before any assertion, so a failing assertion cannot leave it off for later
        // tests.
        const ConnectionChecker &checker = run(target(fixture));
        if (fixture == QLatin1String("no websocket"))
            m_service->post(QStringLiteral("/__test/websocket"), R"({"enabled": true})");

        const std::optional<StepResult> failure = checker.firstFailure();
        // An empty optional means no step failed; the outcome list then serves as the failure
        // message.
        QVERIFY2(failure, qPrintable(outcomes(checker)));
        QCOMPARE(failure->step, failing);
        QVERIFY2(failure->finding.contains(finding), qPrintable(failure->finding));
        QVERIFY2(failure->advice.contains(advice), qPrintable(failure->advice));
        QVERIFY(failure->elapsedMs >= 0);
        QVERIFY(!checker.allPassed());
        // Everything after the first failure waits on it.
        bool after = false;
        for (const StepResult &result : checker.results()) {
            if (after) {
                QCOMPARE(result.outcome, Outcome::Skipped);
                QVERIFY(result.finding.contains(ConnectionChecker::stepTitle(failing)));
            }
            after = after || result.step == failing;
        }
    }

    void healthyServicePassesEveryStep()
    {
        const ConnectionChecker &checker = run(target(QStringLiteral("healthy")));
        QVERIFY2(checker.allPassed(), qPrintable(checker.reportText()));
        // Plain http through no proxy: nothing to authenticate or encrypt.
        QCOMPARE(outcomes(checker), QStringLiteral("passed passed passed skipped skipped passed passed"));
        // results() is indexed by int(Step), which relies on results being stored in Step order.
        QVERIFY(checker.results().at(int(Step::HttpRequest)).finding.contains(QLatin1String("200")));
        // The check sends no cookies and keeps none.
        const QJsonArray events = m_service->events();
        // Every event the service has recorded so far must have an empty cookie field.
        for (const QJsonValue &event : events)
            QCOMPARE(event[QStringLiteral("data")][QStringLiteral("cookie")].toString(), QString());
    }

    void trustedCertificateShowsProtocolAndChain()
    {
        // The default SSL configuration is process-wide, so it is restored right after the run;
        // otherwise later checks of the same server would trust the certificate too.
        const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = original;
        trusting.addCaCertificate(m_certificate);
        QSslConfiguration::setDefaultConfiguration(trusting);
        // The same server as the "untrusted" row, now expected to pass TLS.
        const ConnectionChecker &checker = run(target(QStringLiteral("untrusted")));
        QSslConfiguration::setDefaultConfiguration(original);

        const StepResult &tls = checker.results().at(int(Step::Tls));
        QCOMPARE(tls.outcome, Outcome::Passed);
        QVERIFY2(tls.finding.startsWith(QLatin1String("TLS 1.")), qPrintable(tls.finding));
        // A self-signed certificate is its own chain, so exactly one entry is expected.
        QCOMPARE(tls.chain.size(), 1);
        QCOMPARE(tls.chain.first().subject, m_certificate.subjectDisplayName());
        QCOMPARE(tls.chain.first().expiry, m_certificate.expiryDate());
        QVERIFY(checker.reportText().contains(m_certificate.subjectDisplayName()));
    }

    void proxyWithTheRightPasswordLetsThrough()
    {
        const ConnectionChecker &checker = run(target(QStringLiteral("proxy right password")));
        QCOMPARE(checker.results().at(int(Step::ProxyAuthentication)).outcome, Outcome::Passed);
        QVERIFY(checker.results().at(int(Step::Proxy)).finding.contains(QLatin1String("HTTP proxy 127.0.0.1")));
    }

    void reportHoldsEveryStepButNoPassword()
    {
        const ConnectionChecker &checker = run(target(QStringLiteral("proxy wrong password")));
        Target withPassword = checker.target();
        const QString report = checker.reportText();
        // Neither the wrong password nor the user name may appear, while the proxy's host may.
        QVERIFY(!report.contains(QLatin1String("wrong-password")));
        QVERIFY(!report.contains(QLatin1String(ProxyUser)));
        QVERIFY(report.contains(QLatin1String("HTTP proxy 127.0.0.1")));
        QVERIFY(report.contains(QLatin1String("Result: failed at \"Proxy authentication\"")));
        for (Step step : AllSteps) {
            QVERIFY(report.contains(ConnectionChecker::stepTitle(step)));
            // Each step's limit appears in whole seconds, e.g. 5000 ms gives "limit 5 s".
            QVERIFY(report.contains(QStringLiteral("limit %1 s").arg(ConnectionChecker::timeLimitMs(step) / 1000)));
        }
        // Nor does the right password show when it works.
        const ConnectionChecker &passing = run(target(QStringLiteral("proxy right password")));
        QVERIFY(!passing.reportText().contains(QLatin1String(ProxyPassword)));
    }

    void webSocketAddressFollowsTheService_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("socket");
        // http becomes ws with the same host and port, and the path /projects becomes /socket.
        QTest::newRow("http") << "http://127.0.0.1:8080/projects"
                              << "ws://127.0.0.1:8080/socket";
        // https becomes wss; neither URL has a port, so the default one stays implicit.
        QTest::newRow("https default port") << "https://app.example/projects"
                                            << "wss://app.example/socket";
    }
    void webSocketAddressFollowsTheService()
    {
        QFETCH(QString, service);
        QFETCH(QString, socket);
        QCOMPARE(webSocketAddressFor(QUrl(service)), QUrl(socket));
    }

private:
    Target target(const QString &fixture)
    {
        // Builds a loopback URL ending in /projects for the given port and scheme.
        const auto service = [](quint16 port, const char *scheme = "http") {
            return QUrl(QStringLiteral("%1://127.0.0.1:%2/projects").arg(QLatin1String(scheme)).arg(port));
        };
        const QUrl healthy(m_service->serviceUrl() + QLatin1String("/projects"));
        if (fixture == QLatin1String("healthy"))
            return targetFor(healthy, std::nullopt);
        if (fixture == QLatin1String("unresolvable"))
            return targetFor(QUrl(QStringLiteral("http://kestrelhub-check.invalid/projects")), std::nullopt);
        if (fixture == QLatin1String("refused"))
            return targetFor(service(RawServer::closedPort()), std::nullopt);
        if (fixture == QLatin1String("untrusted"))
            return targetFor(service(m_tls->port(), "https"), std::nullopt);
        if (fixture == QLatin1String("proxy no password"))
            return targetFor(healthy, httpProxy(m_proxy->port()));
        if (fixture == QLatin1String("proxy wrong password"))
            return targetFor(healthy,
                             httpProxy(m_proxy->port(), QLatin1String(ProxyUser), QStringLiteral("wrong-password")));
        if (fixture == QLatin1String("proxy right password"))
            return targetFor(healthy,
                             httpProxy(m_proxy->port(), QLatin1String(ProxyUser), QLatin1String(ProxyPassword)));
        if (fixture == QLatin1String("proxy down"))
            return targetFor(healthy, httpProxy(RawServer::closedPort()));
        if (fixture == QLatin1String("proxy no host"))
            return targetFor(healthy, QNetworkProxy(QNetworkProxy::Socks5Proxy, QString(), 1080));
        if (fixture == QLatin1String("bad gateway"))
            return targetFor(service(m_badGateway->port()), std::nullopt);
        if (fixture == QLatin1String("no websocket")) {
            // Side effect: switches the service's WebSocket endpoint off; failingStep switches it
            // back on after the run.
            m_service->post(QStringLiteral("/__test/websocket"), R"({"enabled": false})");
            return targetFor(healthy, std::nullopt);
        }
        if (fixture == QLatin1String("silent websocket"))
            return targetFor(service(m_silentSocket->port()), std::nullopt);
        // Aborts the whole test process, so a misspelled fixture in a data table stops the run at
        // once.
        qFatal("unknown fixture");
    }

    const ConnectionChecker &run(const Target &target)
    {
        // A fresh checker for each run; resetting destroys the previous one and invalidates any
        // reference to it.
        m_checker.reset(new ConnectionChecker);
        // The spy is attached before start() so an early finished signal is not missed.
        QSignalSpy finished(m_checker.get(), &ConnectionChecker::finished);
        m_checker->start(target);
        // Every step's own limit added up, and a little more.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 50000); }();
        return *m_checker;
    }

    TestEnvironment m_environment;
    std::unique_ptr<E2eSession> m_service;
    std::unique_ptr<ConnectionChecker> m_checker;
    QSslCertificate m_certificate;
    RawServer *m_badGateway = nullptr;
    RawServer *m_tls = nullptr;
    RawServer *m_silentSocket = nullptr;
    RawServer *m_proxy = nullptr;
};

KH_TEST_MAIN(TestConnectionCheck)
#include "tst_connectioncheck.moc"
