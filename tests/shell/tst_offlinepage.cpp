/*
 * Tests the page that covers a web view when a load fails. It checks how network errors map to the
 * page's texts and the delays between automatic retries. A live run then shows the page after a
 * refused load, runs the connection check from it, retries by hand, and brings the view back once
 * a local server listens on the same port. freePort supplies a port with no listener. createWindow
 * builds the shown TestWindow that each live test attaches an OfflinePage to, and cleanup destroys
 * it.
 */
#include "diagnostics/connectioncheckwindow.h"
#include "settings/endpoints.h"
#include "shell/offlinepage.h"
#include "shell/webpage.h"
#include "testenvironment.h"
#include "tst_tabs_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QWebEngineProfile>

namespace {

// A loopback port nothing listens on (until a test listens there itself).
quint16 freePort()
{
    // Listening without a port lets the system pick a free one. The probe closes when it is
    // destroyed on return, so nothing is left listening there.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace

// The offline page: which failures it explains and in which words, the pauses
// between its retries, and a view that comes back by itself.
class TestOfflinePage : public QObject
{
    Q_OBJECT

public:
    static void prepareEnvironment(TestEnvironment &environment)
    {
        // Points the service URL at a reserved loopback port; refusedServiceComesBack loads from
        // that port, while otherSiteIsLeftAlone uses a different one.
        environment.setVariable(Endpoints::ServiceUrlVariable, loopbackUrl(environment.reservePort("service")));
    }

private slots:
    void errorTexts_data()
    {
        QTest::addColumn<QNetworkReply::NetworkError>("error");
        QTest::addColumn<QString>("text");
        using E = QNetworkReply;
        // Several errors share one text: session failure and a dropped network both give
        // "Temporary network failure", and a closed proxy connection reads the same as a refused
        // one.
        QTest::newRow("refused") << E::ConnectionRefusedError << "Server refused the connection";
        QTest::newRow("closed") << E::RemoteHostClosedError << "Server closed the connection";
        QTest::newRow("name not resolved") << E::HostNotFoundError << "Server not found";
        QTest::newRow("timed out") << E::TimeoutError << "Connection timed out";
        QTest::newRow("no network") << E::NetworkSessionFailedError << "Temporary network failure";
        QTest::newRow("network dropped") << E::TemporaryNetworkFailureError << "Temporary network failure";
        QTest::newRow("unknown network") << E::UnknownNetworkError << "Unknown network error";
        QTest::newRow("proxy refused") << E::ProxyConnectionRefusedError << "Proxy connection refused";
        QTest::newRow("proxy closed") << E::ProxyConnectionClosedError << "Proxy connection refused";
        QTest::newRow("proxy not found") << E::ProxyNotFoundError << "Proxy server not found";
        QTest::newRow("proxy timed out") << E::ProxyTimeoutError << "Proxy connection timed out";
        // The service was reached, or the engine has its own question for the user.
        QTest::newRow("no error") << E::NoError << "";
        QTest::newRow("certificate") << E::SslHandshakeFailedError << "";
        QTest::newRow("proxy login") << E::ProxyAuthenticationRequiredError << "";
        QTest::newRow("not found") << E::ContentNotFoundError << "";
        QTest::newRow("cancelled") << E::OperationCanceledError << "";
    }
    void errorTexts()
    {
        QFETCH(QNetworkReply::NetworkError, error);
        QFETCH(QString, text);
        QCOMPARE(offlineErrorText(error), text);
    }

    void retrySchedule_data()
    {
        QTest::addColumn<int>("attempt");
        QTest::addColumn<int>("delayMs");
        // The delay doubles from 2000 ms: attempt n gives 2000·2^n, so attempt 4 gives 32000.
        // Attempt 5 would give 64000 and is capped at 60000. Very large attempts stay at the cap,
        // and negative attempts count as the first.
        QTest::newRow("first") << 0 << 2000;
        QTest::newRow("second") << 1 << 4000;
        QTest::newRow("third") << 2 << 8000;
        QTest::newRow("fifth") << 4 << 32000;
        QTest::newRow("capped") << 5 << 60000;
        QTest::newRow("stays capped") << 6 << 60000;
        QTest::newRow("after a long night") << 100000 << 60000;
        QTest::newRow("negative") << -3 << 2000;
    }
    void retrySchedule()
    {
        QFETCH(int, attempt);
        QFETCH(int, delayMs);
        QCOMPARE(reconnectDelayMs(attempt), delayMs);
    }

    // Each test starts from cleared settings; cleanup destroys the window, and with it the offline
    // page parented to its view.
    void init() { clearSettings(); }
    void cleanup() { m_window.reset(); }

    // Refused → the page with the words, the address and the buttons; the
    // service back and the network up → the address the user was on, at once.
    void refusedServiceComesBack()
    {
        // Nothing listens on the service's port until the service comes back.
        const quint16 port = quint16(TestEnvironment::reservedPort("service"));
        // Released from the reservation so the port is unbound; nothing listens there until
        // PageServer takes it below.
        TestEnvironment::releaseReservedPort(port);
        const QString base = loopbackUrl(port);
        createWindow();
        auto *offline = new OfflinePage(m_window->view);
        const QUrl address(base + QLatin1String("/inbox?folder=2"));
        m_window->view->load(address);

        QTRY_VERIFY_WITH_TIMEOUT(offline->isVisible(), 20000);
        QCOMPARE(offline->errorText(), QStringLiteral("Server refused the connection"));
        QCOMPARE(offline->address(), address);
        // The page must cover the whole view exactly.
        QVERIFY(offline->geometry() == m_window->view->rect());
        QVERIFY(offline->isRetryScheduled());
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Cannot connect to Kestrelhub"));
        const QStringList labels = texts<QLabel>(offline);
        QVERIFY2(labels.contains(address.toDisplayString()), qPrintable(labels.join(QLatin1String(" | "))));
        const QStringList buttons = texts<QPushButton>(offline);
        QVERIFY2(buttons.contains(QStringLiteral("Retry")), qPrintable(buttons.join(QLatin1String(" | "))));
        QVERIFY(buttons.contains(QStringLiteral("Network Test")));

        // "Network Test" checks the connection and finds where it breaks.
        for (QPushButton *button : offline->findChildren<QPushButton *>())
            if (button->text() == QLatin1String("Network Test"))
                button->click();
        ConnectionCheckWindow *check = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *window = qobject_cast<ConnectionCheckWindow *>(widget))
                check = window;
        QVERIFY(check && check->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!check->checker()->isRunning(), 30000);
        QCOMPARE(check->checker()->firstFailure()->step, ConnectionCheck::Step::Connection);
        QVERIFY(check->summaryText().contains(QLatin1String("refused the connection")));
        check->close();

        // Retrying by hand while the service is still away keeps the page and
        // waits longer next time.
        const int before = offline->attempts();
        // findChild with an empty name returns the first QPushButton found, which this step relies
        // on being Retry.
        offline->findChild<QPushButton *>(QString(), Qt::FindChildrenRecursively)->click();
        // A failed retry raises the attempt count by one and leaves the page shown.
        QTRY_COMPARE_WITH_TIMEOUT(offline->attempts(), before + 1, 20000);
        QVERIFY(offline->isVisible());

        PageServer service;
        service.setPage(QStringLiteral("/inbox"), "<html><head><title>Inbox</title></head><body>mail</body></html>");
        QVERIFY(service.listen(QHostAddress::LocalHost, port));
        // Reporting the network as online makes the page retry without waiting out its current
        // delay.
        offline->networkOnlineChanged(true);
        QTRY_COMPARE_WITH_TIMEOUT(m_window->view->title(), QStringLiteral("Inbox"), 20000);
        QTRY_VERIFY(!offline->isVisible());
        QCOMPARE(m_window->view->url(), address);
        // Success resets the attempt count and leaves no retry scheduled.
        QCOMPARE(offline->attempts(), 0);
        QVERIFY(!offline->isRetryScheduled());
    }

    // Other sites keep the engine's own page.
    void otherSiteIsLeftAlone()
    {
        createWindow();
        auto *offline = new OfflinePage(m_window->view);
        QSignalSpy finished(m_window->view, &QWebEngineView::loadFinished);
        // freePort gives a port other than the reserved service port, so this load counts as
        // another site.
        m_window->view->load(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(freePort())));
        QVERIFY(finished.wait(20000));
        // The first argument of loadFinished is the ok flag; false confirms that the load failed.
        QCOMPARE(finished.first().first().toBool(), false);
        QVERIFY(!offline->isVisible());
        QVERIFY(!offline->isRetryScheduled());
    }

private:
    // Collects the text of each child of type T that would be visible with the parent, so hidden
    // labels and buttons are left out.
    template <typename T> static QStringList texts(QWidget *parent)
    {
        QStringList result;
        for (T *widget : parent->findChildren<T *>()) {
            if (widget->isVisibleTo(parent))
                result << widget->text();
        }
        return result;
    }

    void createWindow()
    {
        m_window.reset(new TestWindow);
        m_window->addView();
        m_window->addMenus();
        m_window->resize(800, 600);
        m_window->show();
        // A failing QVERIFY here returns only from createWindow; the calling test keeps running.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    std::unique_ptr<TestWindow> m_window;
};

KH_TEST_WEBAPP_MAIN(TestOfflinePage)
#include "tst_offlinepage.moc"
