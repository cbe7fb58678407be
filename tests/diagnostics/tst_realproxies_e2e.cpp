// The connection check of the real binary (--check-connection) through real
// proxies: Debian's tinyproxy (HTTP, with and without Basic authentication)
// and microsocks (SOCKS5, with and without a user name and password).
// Qt sends loopback traffic through a proxy, so no private network is needed
// for the check itself.

#include "e2esession.h"
#include "settings/settings.h"
#include "testenvironment.h"

#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <csignal>

namespace {

// Both proxies are configured with this pair, and the client gets it only in the "right" rows. The
// report is also searched for the password to make sure the check never prints it, so the password
// has to be a string that would not turn up in the output by chance.
constexpr char ProxyUser[] = "proxyuser";
constexpr char ProxyPassword[] = "proxy-pass-5150";

// Listening on port 0 lets the system pick a free loopback port. The server closes when it goes
// out of scope, so a proxy can bind the number returned. If listen fails, serverPort() gives 0.
quint16 freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace

class TestRealProxies : public QObject
{
    Q_OBJECT

private slots:
    // The whole class is skipped when either proxy program is missing. The service starts once and
    // serves every row.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("tinyproxy")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("microsocks")).isEmpty())
            QSKIP("tinyproxy and microsocks are not installed (scripts/setup installs them)");
        QVERIFY(m_session.startService());
    }

    // Runs after each row, and checkThroughProxy also calls it before reading the proxy's log. The
    // proxy gets 5 s to exit after terminate() before it is killed. The last wait lets the process
    // finish, so m_proxy can start again in the next row.
    void cleanup()
    {
        if (m_proxy.state() != QProcess::NotRunning) {
            m_proxy.terminate();
            if (!m_proxy.waitForFinished(5000))
                m_proxy.kill();
            m_proxy.waitForFinished(3000);
        }
    }

    // clientPassword "" leaves the user name and password empty, "right" sends the proxy's own
    // password and "wrong" sends another one. proxyUp false starts no proxy, so nothing listens on
    // the chosen port.
    void checkThroughProxy_data()
    {
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<bool>("proxyWantsPassword");
        QTest::addColumn<QString>("clientPassword"); // "" none, "right", "wrong"
        QTest::addColumn<bool>("proxyUp");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected");

        QTest::newRow("HTTP, open") << "tinyproxy" << false << "" << true << 0 << "Result: every step passed.";
        QTest::newRow("HTTP, right password")
            << "tinyproxy" << true << "right" << true << 0 << "Result: every step passed.";
        QTest::newRow("HTTP, no password") << "tinyproxy" << true << "" << true << 1 << "[failed] Proxy authentication";
        QTest::newRow("HTTP, wrong password")
            << "tinyproxy" << true << "wrong" << true << 1 << "[failed] Proxy authentication";
        QTest::newRow("HTTP, proxy down") << "tinyproxy" << false << "" << false << 1 << "[failed] Connection";
        QTest::newRow("SOCKS5, open") << "microsocks" << false << "" << true << 0 << "Result: every step passed.";
        QTest::newRow("SOCKS5, right password")
            << "microsocks" << true << "right" << true << 0 << "Result: every step passed.";
        QTest::newRow("SOCKS5, no password")
            << "microsocks" << true << "" << true << 1 << "[failed] Proxy authentication";
        QTest::newRow("SOCKS5, wrong password")
            << "microsocks" << true << "wrong" << true << 1 << "[failed] Proxy authentication";
        QTest::newRow("SOCKS5, proxy down") << "microsocks" << false << "" << false << 1 << "[failed] Connection";
    }
    void checkThroughProxy()
    {
        QFETCH(QString, proxy);
        QFETCH(bool, proxyWantsPassword);
        QFETCH(QString, clientPassword);
        QFETCH(bool, proxyUp);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);

        // A port is picked even for the "proxy down" rows, so the client is pointed at a port
        // where nothing listens and the report says "[failed] Connection".
        const quint16 port = freePort();
        if (proxyUp)
            QVERIFY(startProxy(proxy, port, proxyWantsPassword));

        const bool http = proxy == QLatin1String("tinyproxy");
        m_session.setClientSetting(Keys::UseProxyType, int(ProxyUse::Manual));
        // 0 is written for the tinyproxy rows and 1 for the microsocks rows.
        m_session.setClientSetting(Keys::ProxyType, http ? 0 : 1);
        m_session.setClientSetting(Keys::ProxyHostName, QStringLiteral("127.0.0.1"));
        m_session.setClientSetting(Keys::ProxyPort, port);
        // The user name is set only together with a password, so the "no password" rows send no
        // credentials at all and the proxy must reject them.
        m_session.setClientSetting(Keys::ProxyUsername,
                                   clientPassword.isEmpty() ? QString() : QLatin1String(ProxyUser));
        // As an older version left it: in the settings file, which the
        // command reads without moving it.
        m_session.setClientSetting(Keys::ProxyPassword, clientPassword.isEmpty() ? QString()
                                                        : clientPassword == QLatin1String("right")
                                                            ? QLatin1String(ProxyPassword)
                                                            : QStringLiteral("wrong-pass"));

        // The real client binary runs with the session's environment, so it reads the settings
        // written above. The whole check must finish within 60 s.
        QProcess check;
        check.setProcessEnvironment(m_session.clientEnvironment());
        check.start(QStringLiteral(KH_CLIENT_BINARY), {QStringLiteral("--check-connection")});
        QVERIFY(check.waitForFinished(60000));
        const QString report = QString::fromUtf8(check.readAllStandardOutput());
        QVERIFY2(report.contains(expected), qPrintable(report));
        QCOMPARE(check.exitCode(), exitCode);
        // The configured password must be absent from the report even when authentication passed.
        QVERIFY(!report.contains(QLatin1String(ProxyPassword)));
        if (exitCode == 0) {
            QVERIFY(report.contains(QLatin1String("[passed] Proxy authentication")));
            QVERIFY(report.contains(QLatin1String("[passed] WebSocket")));
        }
        // Only passing tinyproxy rows are checked this way; microsocks gets no log check.
        // cleanup() stops tinyproxy first, so all of its merged output can be read. The
        // "/projects" request in that output shows the traffic really went through the proxy.
        if (proxyUp && http && exitCode == 0) {
            // The requests went through the proxy: its log names them.
            cleanup();
            const QString log = QString::fromUtf8(m_proxy.readAll());
            QVERIFY2(log.contains(QLatin1String("/projects")), qPrintable(log));
        }
    }

private:
    // For tinyproxy, writes a configuration file into the temporary folder (the port, loopback
    // only, a BasicAuth line when asked) and passes it with -c. For microsocks, the address, port
    // and optional -u/-P go on the command line. Returns true only once a TCP connection to the
    // port succeeds.
    bool startProxy(const QString &kind, quint16 port, bool wantsPassword)
    {
        // Merging the channels lets readAll() in checkThroughProxy see the proxy's log whichever
        // stream it writes to.
        m_proxy.setProcessChannelMode(QProcess::MergedChannels);
        QStringList arguments;
        if (kind == QLatin1String("tinyproxy")) {
            const QString config = m_folder.filePath(QStringLiteral("tinyproxy.conf"));
            QFile file(config);
            if (!file.open(QIODevice::WriteOnly))
                return false;
            QByteArray text = "Port " + QByteArray::number(port) +
                              "\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\nAllow 127.0.0.1\nLogLevel Info\n"
                              "User nobody\nGroup nogroup\n";
            if (wantsPassword)
                text += QByteArray("BasicAuth ") + ProxyUser + ' ' + ProxyPassword + '\n';
            file.write(text);
            file.close();
            arguments = QStringList{QStringLiteral("-d"), QStringLiteral("-c"), config};
        } else {
            arguments = QStringList{QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                                    QString::number(port)};
            if (wantsPassword)
                arguments << QStringLiteral("-u") << QLatin1String(ProxyUser) << QStringLiteral("-P")
                          << QLatin1String(ProxyPassword);
        }
        m_proxy.start(kind, arguments);
        if (!m_proxy.waitForStarted(5000))
            return false;
        // Listening once a connection is accepted.
        QTcpSocket probe;
        // At most 100 attempts, each a 100 ms connect wait plus a 50 ms pause, so about 15 s in
        // all. The loop gives up early if the proxy has already exited, for example when its port
        // was taken.
        for (int attempt = 0; attempt < 100; ++attempt) {
            probe.connectToHost(QHostAddress::LocalHost, port);
            if (probe.waitForConnected(100))
                return true;
            probe.abort();
            if (m_proxy.state() == QProcess::NotRunning)
                return false;
            QTest::qWait(50);
        }
        return false;
    }

    // Declared before m_session because the session is built from its root, and members are
    // initialised in declaration order.
    TestEnvironment m_environment;
    E2eSession m_session{m_environment.root()};
    QTemporaryDir m_folder;
    QProcess m_proxy;
};

KH_TEST_MAIN(TestRealProxies)
#include "tst_realproxies_e2e.moc"
