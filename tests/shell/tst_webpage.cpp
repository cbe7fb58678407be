#include "app/messagebox.h"
#include "app/webapplication.h"
#include "settings/settings.h"
#include "shell/linkpolicy.h"
#include "shell/mainwindow.h"
#include "shell/popmanager.h"
#include "shell/webpage.h"
#include "shell/webview.h"
#include "testenvironment.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QWebEngineProfile>

// Records what would have been handed to the system's URL handler.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

// Opens the page's protected hooks to the test.
class ProbePage : public WebPage
{
public:
    using WebPage::WebPage;
    using WebPage::acceptNavigationRequest;
    using WebPage::certificateError;
    using WebPage::createWindow;
};

class TestWebPage : public QObject
{
    Q_OBJECT

private:
    UrlRecorder m_recorder;

    static QWidget *popupWindow()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<PopManager *>(widget) && widget->isVisible())
                return widget;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        for (const char *scheme : {"http", "https", "mailto", "file", "smb", "kh"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_recorder, "open");
        qputenv("KESTRELHUB_SERVICE_URL", "http://127.0.0.1:1");
    }

    void init()
    {
        QSettings(QStringLiteral("kestrelhub"), QStringLiteral("kestrelhub")).clear();
        m_recorder.opened.clear();
        MessageBox::clearShownBoxes();
    }

    void cleanup()
    {
        while (QWidget *popup = popupWindow())
            popup->close();
    }

    void navigationPolicy_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("opened");
        const int link = QWebEnginePage::NavigationTypeLinkClicked;
        QTest::newRow("marker removed") << "https://docs.example/a?khopen=browser&x=1" << link << false
                                        << "https://docs.example/a?x=1";
        QTest::newRow("marker only item") << "https://docs.example/a?khopen=browser" << link << false
                                          << "https://docs.example/a";
        QTest::newRow("other marker value") << "https://docs.example/a?khopen=tab" << link << true << "";
        QTest::newRow("plain link") << "https://docs.example/a" << link << true << "";
        QTest::newRow("marker on file: is refused") << "file:///etc/passwd?khopen=browser" << link << false << "";
        QTest::newRow("mailto goes to the system") << "mailto:ann@example.com" << link << true << "";
        QTest::newRow("file: link refused") << "file:///etc/passwd" << link << false << "";
        QTest::newRow("smb: refused") << "smb://server/share" << link << false << "";
        QTest::newRow("custom scheme refused") << "kh://run?x" << link << false << "";
        QTest::newRow("typed file: allowed") << "file:///tmp/x.html" << int(QWebEnginePage::NavigationTypeTyped)
                                             << true << "";
    }
    void navigationPolicy()
    {
        QFETCH(QString, url);
        QFETCH(int, type);
        QFETCH(bool, accepted);
        QFETCH(QString, opened);
        ProbePage page(QWebEngineProfile::defaultProfile(), nullptr);
        QCOMPARE(page.acceptNavigationRequest(QUrl(url), QWebEnginePage::NavigationType(type), true), accepted);
        QCOMPARE(m_recorder.opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
    }

    void externalOpeningIsLimitedToWebAndMail_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("http") << "http://a.example/" << true;
        QTest::newRow("https") << "https://a.example/" << true;
        QTest::newRow("mailto") << "mailto:a@example.com" << true;
        QTest::newRow("file") << "file:///bin/sh" << false;
        QTest::newRow("smb") << "smb://host/share" << false;
        QTest::newRow("custom") << "kh://x" << false;
        QTest::newRow("empty") << "" << false;
    }
    void externalOpeningIsLimitedToWebAndMail()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        QCOMPARE(LinkPolicy::openExternally(QUrl(url)), opened);
        QCOMPARE(m_recorder.opened.size(), opened ? 1 : 0);
    }

    // A new window over a marked link opens the link, marker kept, in the
    // system's browser and creates nothing.
    void newWindowOverAMarkedLink()
    {
        ProbePage page(QWebEngineProfile::defaultProfile(), nullptr);
        page.linkHoveredLoad(QStringLiteral("https://docs.example/a?khopen=browser"));
        QCOMPARE(page.createWindow(QWebEnginePage::WebBrowserWindow), static_cast<QWebEnginePage *>(nullptr));
        QCOMPARE(m_recorder.opened, QList<QUrl>{QUrl(QStringLiteral("https://docs.example/a?khopen=browser"))});
        QVERIFY(!popupWindow());
    }

    // window.open from the single view opens the pop-up window, two thirds
    // of the available area, centred.
    void windowOpenOpensAPopupWindow()
    {
        MainWindow *window = khApp->mainWindow();
        WebView *view = window->currentWebView();
        QSignalSpy loaded(view, &WebView::loadFinished);
        view->setHtml(QStringLiteral("<html><body>home</body></html>"), QUrl(QStringLiteral("http://127.0.0.1:1/")));
        QVERIFY(loaded.wait(20000));
        view->page()->runJavaScript(QStringLiteral("window.open('about:blank', '_blank')"));
        QTRY_VERIFY_WITH_TIMEOUT(popupWindow(), 10000);
        const QRect expected = PopManager::defaultGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        QCOMPARE(popupWindow()->size(), expected.size());
        QCOMPARE(expected.size(), QSize(int(QGuiApplication::primaryScreen()->availableGeometry().width() / 1.5),
                                        int(QGuiApplication::primaryScreen()->availableGeometry().height() / 1.5)));
    }

    // Client scripts carry message texts and file keys: they run only in a
    // page of the service itself.
    void clientScriptsRunOnlyInServicePages_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("runs");
        QTest::newRow("service") << "http://127.0.0.1:1/projects" << true;
        QTest::newRow("other port") << "http://127.0.0.1:2/projects" << false;
        QTest::newRow("other site") << "https://other.example/" << false;
    }
    void clientScriptsRunOnlyInServicePages()
    {
        QFETCH(QString, base);
        QFETCH(bool, runs);
        WebView *view = khApp->mainWindow()->currentWebView();
        QSignalSpy loaded(view, &WebView::loadFinished);
        view->setHtml(QStringLiteral("<title>before</title>"), QUrl(base));
        QVERIFY(loaded.wait(20000));
        khApp->excuteJavaScript(QStringLiteral("document.title = 'ran'"));
        QSignalSpy titles(view, &WebView::titleChanged);
        titles.wait(runs ? 5000 : 1000);
        QCOMPARE(view->title() == QLatin1String("ran"), runs);
    }

    void zoomIsStoredAndRestored()
    {
        MainWindow *window = khApp->mainWindow();
        WebView *view = window->currentWebView();
        view->setZoomFactor(1.0);
        view->zoomIn();
        view->zoomIn();
        view->zoomIn();
        QCOMPARE(readSetting(Keys::WebPageZoomSize).toDouble(), 1.0 + 0.1 + 0.1 + 0.1);

        PopManager *popup = new PopManager;
        WebView *other = popup->currentWebView();
        QSignalSpy loaded(other, &WebView::loadFinished);
        other->setHtml(QStringLiteral("<p>x</p>"));
        QVERIFY(loaded.wait(20000));
        QVERIFY(qAbs(other->zoomFactor() - 1.3) < 1e-9);
        other->zoomReset();
        QCOMPARE(readSetting(Keys::WebPageZoomSize).toDouble(), 1.0);
        popup->close();
    }

    void restoredZoom_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<double>("zoom");
        QTest::newRow("nothing stored") << false << 0.0 << 1.0 << 96 << -1.0;
        QTest::newRow("nothing stored, retina at 72") << false << 0.0 << 2.0 << 72 << 0.7;
        QTest::newRow("1.0 stored, retina at 72") << true << 1.0 << 2.0 << 72 << 0.7;
        QTest::newRow("1.2 stored, retina at 72") << true << 1.2 << 2.0 << 72 << 1.2;
        QTest::newRow("1.0 stored") << true << 1.0 << 1.0 << 96 << 1.0;
    }
    void restoredZoom()
    {
        QFETCH(bool, stored);
        QFETCH(double, value);
        QFETCH(double, ratio);
        QFETCH(int, dpi);
        QFETCH(double, zoom);
        QCOMPARE(WebView::restoredZoom(stored, value, ratio, dpi), zoom);
    }

    // Camera and microphone: the service's own origin without a question,
    // anything else only when the user says yes.
    void mediaCapturePermission()
    {
        ProbePage page(QWebEngineProfile::defaultProfile(), nullptr);
        page.webFeaturePermissionRequested(QUrl(QStringLiteral("http://127.0.0.1:1")),
                                           QWebEnginePage::MediaAudioVideoCapture);
        QVERIFY(MessageBox::shownBoxes().isEmpty());

        MessageBox::queueAnswer(QMessageBox::No);
        page.webFeaturePermissionRequested(QUrl(QStringLiteral("https://other.example")),
                                           QWebEnginePage::MediaVideoCapture);
        QCOMPARE(MessageBox::shownBoxes().size(), 1);
        QVERIFY(MessageBox::shownBoxes().first().contains(QLatin1String("other.example")));

        page.webFeaturePermissionRequested(QUrl(QStringLiteral("https://other.example")),
                                           QWebEnginePage::Geolocation);
        QCOMPARE(MessageBox::shownBoxes().size(), 1); // other features stay unanswered
    }

    void certificateErrorsAreNeverAcceptedSilently()
    {
        ProbePage page(QWebEngineProfile::defaultProfile(), nullptr);
        const QUrl url(QStringLiteral("https://self-signed.example/"));
        QVERIFY(!page.certificateError(QWebEngineCertificateError(-202, url, false, QStringLiteral("bad"))));
        QVERIFY(MessageBox::shownBoxes().isEmpty());

        MessageBox::queueAnswer(QMessageBox::No);
        QVERIFY(!page.certificateError(QWebEngineCertificateError(-202, url, true, QStringLiteral("Authority invalid"))));
        QVERIFY(MessageBox::shownBoxes().last().contains(QLatin1String("self-signed.example")));
        QVERIFY(MessageBox::shownBoxes().last().contains(QLatin1String("Authority invalid")));

        MessageBox::queueAnswer(QMessageBox::Yes);
        QVERIFY(page.certificateError(QWebEngineCertificateError(-202, url, true, QStringLiteral("x"))));
    }
};

KH_TEST_WEBAPP_MAIN(TestWebPage)
#include "tst_webpage.moc"
