/*
 * Shows ConnectionCheckWindow against the session's service and against a RawServer proxy that
 * always demands credentials, and checks what the window shows during and after the check. When
 * showsChineseTexts() is true, initTestCase installs the toolkit and application translations, so
 * every expected label is fetched through windowText in the "ConnectionCheckWindow" context rather
 * than written in English. keepPicture saves a screenshot of each state only when
 * KH_SCREENSHOT_DIR is set. A last test checks that the safe-mode bar's restart button emits its
 * signal once.
 */
#include "app/translationfiles.h"
#include "diagnostics/connectioncheckwindow.h"
#include "diagnostics/diagnosticfiles.h"
#include "diagnostics/safemodebar.h"
#include "e2esession.h"
#include "rawserver.h"
#include "settings/settings.h"
#include "settings/settingsstore.h"
#include "testenvironment.h"

#include <QClipboard>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTranslator>

using namespace ConnectionCheck;

namespace {

// Set to a folder to keep a picture of each window (Fusion, Chinese and
// QT_SCALE_FACTOR=2 are the run's own options).
void keepPicture(QWidget *window, const char *name)
{
    // An unset or empty variable means no picture is taken.
    const QString folder = qEnvironmentVariable("KH_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        window->grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QLatin1String(".png"));
}

// Returns the first push button whose text equals the given, already translated text, or null when
// none does.
QPushButton *button(QWidget *window, const QString &text)
{
    for (QPushButton *candidate : window->findChildren<QPushButton *>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

} // namespace

// The "Network Test" window: it shows each step as it finishes, never
// holds up the event loop, and copies a report without the proxy's password.
class TestConnectionCheckWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Translators are installed before any window exists, so every window text is built in the
        // chosen language.
        if (showsChineseTexts()) {
            for (const char *file : {TranslationFiles::Toolkit, TranslationFiles::Application}) {
                auto *translator = new QTranslator(this);
                // A translation file that fails to load fails the whole test case.
                QVERIFY(translator->load(QLatin1String(file)));
                QCoreApplication::installTranslator(translator);
            }
        }
        m_service.reset(new E2eSession(m_environment.root()));
        QVERIFY(m_service->startService());
    }

    void healthyServiceShowsEveryStepPassed()
    {
        auto *window = ConnectionCheckWindow::showFor(
            targetFor(QUrl(m_service->serviceUrl() + QLatin1String("/projects")), std::nullopt));
        QVERIFY(window->isVisible());
        // The event loop runs while the check does: the window paints its first step.
        QTRY_VERIFY(window->stepText(0).contains(ConnectionChecker::outcomeText(Outcome::Passed)));
        QTRY_VERIFY_WITH_TIMEOUT(!window->checker()->isRunning(), 30000);
        QCOMPARE(window->summaryText(),
                 windowText("Every step passed in %1 ms.").arg(window->checker()->totalElapsedMs()));
        for (int i = 0; i < StepCount; ++i) {
            const QString text = window->stepText(i);
            QVERIFY2(text.contains(ConnectionChecker::stepTitle(AllSteps[i])), qPrintable(text));
            // Each step's line shows its limit in whole seconds, i.e. timeLimitMs divided by 1000.
            QVERIFY2(text.contains(QStringLiteral("%1").arg(ConnectionChecker::timeLimitMs(AllSteps[i]) / 1000)),
                     qPrintable(text));
        }
        keepPicture(window, "connection-check-passed");
        // The same window comes forward again.
        QCOMPARE(ConnectionCheckWindow::showFor(window->checker()->target()), window);
        // The finished check is saved as the last connection check, and the saved text includes
        // the WebSocket step's title.
        QVERIFY(DiagnosticFiles::lastConnectionCheck().contains(ConnectionChecker::stepTitle(Step::WebSocket)));
        window->close();
    }

    void failureAndCopiedReportWithoutProxyPassword()
    {
        // The proxy lives on the stack, so it stops listening when this slot ends.
        RawServer proxy([](const QByteArray &) {
            return QByteArray("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic "
                              "realm=\"x\"\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        });
        QVERIFY(proxy.start());
        const QString password = QStringLiteral("copied-report-secret-31");
        auto *window = ConnectionCheckWindow::showFor(
            targetFor(QUrl(m_service->serviceUrl() + QLatin1String("/projects")),
                      QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port(),
                                    QStringLiteral("ann"), password)));
        QTRY_VERIFY_WITH_TIMEOUT(!window->checker()->isRunning(), 30000);
        QVERIFY(window->summaryText().contains(ConnectionChecker::stepTitle(Step::ProxyAuthentication)));
        QVERIFY(
            window->stepText(int(Step::ProxyAuthentication)).contains(ConnectionChecker::outcomeText(Outcome::Failed)));
        keepPicture(window, "connection-check-proxy-failed");

        QPushButton *copy = button(window, windowText("Copy Report"));
        QVERIFY(copy);
        // Clearing first means the comparison cannot pass on leftover clipboard contents.
        QGuiApplication::clipboard()->clear();
        copy->click();
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied, window->checker()->reportText());
        QVERIFY(!copied.contains(password));
        // Run Again is expected to be enabled once the check has ended.
        QVERIFY(button(window, windowText("Run Again"))->isEnabled());
        window->close();
    }

    void safeModeBarOffersANormalRestart()
    {
        QMainWindow window;
        auto *bar = new SafeModeBar(true, &window);
        window.addToolBar(Qt::TopToolBarArea, bar);
        window.setCentralWidget(new QLabel(QStringLiteral("page"), &window));
        window.resize(900, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        keepPicture(&window, "safe-mode-bar");
        // The spy is attached before the click so the emitted signal is counted.
        QSignalSpy restart(bar, &SafeModeBar::restartNormallyRequested);
        // Looked up by object name rather than by text, so the lookup works in any language.
        auto *restartButton = bar->findChild<QPushButton *>(QStringLiteral("restartNormally"));
        QVERIFY(restartButton && restartButton->isVisible());
        restartButton->click();
        QCOMPARE(restart.size(), 1);
    }

private:
    // Uses the window's own translation context; without translators the English text comes back
    // unchanged.
    static QString windowText(const char *text) { return QCoreApplication::translate("ConnectionCheckWindow", text); }

    TestEnvironment m_environment;
    std::unique_ptr<E2eSession> m_service;
};

KH_TEST_MAIN(TestConnectionCheckWindow)
#include "tst_connectioncheckwindow.moc"
