/*
 * Tests the web page's policies against a live page server that listens on the service's reserved
 * port, so pages from it count as the service's own. It covers navigation and external-opening
 * rules, pop-up windows, client scripts gated by address and by origin, the context menu, zoom
 * storage, media permissions and certificate errors. URL handlers for every scheme in use are
 * redirected to UrlRecorder, so nothing reaches the system; message boxes are answered from a
 * queue and recorded. init clears settings, recorded URLs and shown boxes before each test, and
 * cleanup closes visible pop-ups so none carry over. evaluate turns asynchronous script results
 * into plain text.
 */
#include "app/messagebox.h"
#include "app/webapplication.h"
#include "pageserver.h"
#include "settings/settings.h"
#include "shell/linkpolicy.h"
#include "shell/mainwindow.h"
#include "shell/popmanager.h"
#include "shell/webpage.h"
#include "shell/webprofile.h"
#include "shell/webview.h"
#include "testenvironment.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QMenu>
#include <QPointer>
#include <QSharedPointer>
#include <QSignalSpy>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWebEngineProfile>

// Records what would have been handed to the system's URL handler.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Every URL handed to open, in order and with duplicates kept; init clears it before each
    // test.
    QList<QUrl> opened;
public slots:
    // Must stay a slot named "open": setUrlHandler is given this name as a string and the handler
    // is called by name.
    void open(const QUrl &url) { opened << url; }
};

namespace
{

// Asks for the camera at once and keeps the outcome: "granted", or the name
// of the error (NotAllowedError when refused).
constexpr char CameraPage[] = R"(<!DOCTYPE html><html><head><script>
window.outcome = '';
navigator.mediaDevices.getUserMedia({video: true}).then(
    function() { window.outcome = 'granted'; }, function(e) { window.outcome = e.name; });
</script></head><body>camera</body></html>)";

// One link over the whole page, so that a click anywhere lands on it.
constexpr char LinkPage[] = R"(<!DOCTYPE html><html><head><title>links</title></head><body style="margin:0">
<a href="/next" style="display:block;position:fixed;left:0;top:0;right:0;bottom:0">a link</a></body></html>)";

// The script's result as text; empty when no answer came.
QString evaluate(QWebEnginePage *page, const QString &script)
{
    // Shared, because the answer may come after the wait gave up.
    struct Answer {
        QString text;
        bool done = false;
    };
    // Captured by value in the callback, so the Answer stays alive even when the callback runs
    // after evaluate has returned.
    auto answer = QSharedPointer<Answer>::create();
    page->runJavaScript(script, [answer](const QVariant &value) {
        answer->text = value.toString();
        answer->done = true;
    });
    // Waits up to 10 seconds; when no answer came the text stays empty, which cannot be told apart
    // from a result that converts to an empty string.
    QTest::qWaitFor([&] { return answer->done; }, 10000);
    return answer->text;
}

// Serves one page over TLS with a certificate no one vouches for, made
// afresh with openssl.
class UntrustedTlsServer : public QTcpServer
{
public:
    bool start(const QString &folder)
    {
        const QString key = folder + QLatin1String("/key.pem");
        const QString certificate = folder + QLatin1String("/certificate.pem");
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                       QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                       QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate});
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            return false;
        QFile keyFile(key);
        QFile certificateFile(certificate);
        if (!keyFile.open(QIODevice::ReadOnly) || !certificateFile.open(QIODevice::ReadOnly))
            return false;
        m_key = QSslKey(keyFile.readAll(), QSsl::Rsa);
        m_certificate = QSslCertificate(certificateFile.readAll());
        // Listens on loopback at a port the system chooses; url() reads that port afterwards.
        return !m_key.isNull() && !m_certificate.isNull() && listen(QHostAddress::LocalHost);
    }
    QUrl url() const { return QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(serverPort())); }

protected:
    // Each connection gets its own socket, owned by the server and deleted once it disconnects.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setPrivateKey(m_key);
        socket->setLocalCertificate(m_certificate);
        connect(socket, &QSslSocket::readyRead, socket, [socket] {
            // Answers once a chunk of read data contains the blank line that ends the headers; the
            // request is otherwise ignored, and every request gets the same page.
            if (!socket->readAll().contains("\r\n\r\n"))
                return;
            const QByteArray body = "<title>untrusted</title>";
            // Content-Length comes from the body, 24 bytes for "<title>untrusted</title>", and the
            // connection closes after the reply.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // The handshake starts only after the key and certificate are set on the socket.
        socket->startServerEncryption();
    }

private:
    QSslKey m_key;
    QSslCertificate m_certificate;
};

QStringList texts(const QList<QAction *> &actions)
{
    QStringList result;
    for (const QAction *action : actions)
        result << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return result;
}

// Notes every pop-up window that is shown, and whether it is still there.
class PopupWatcher : public QObject
{
public:
    // An application-wide filter sees the Show event of every widget, including pop-ups created by
    // the engine.
    PopupWatcher() { qApp->installEventFilter(this); }
    // Each pointer becomes null once its pop-up is destroyed, so a test can see a shown window go
    // away again.
    QList<QPointer<PopManager>> shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            // Only the first Show of each pop-up is recorded.
            if (auto *popup = qobject_cast<PopManager *>(watched); popup && !shown.contains(popup))
                shown << popup;
        }
        // Never consumes the event, so showing proceeds as usual.
        return false;
    }
};

} // namespace

// Opens the page's protected hooks to the test.
class ProbePage : public WebPage
{
public:
    using WebPage::WebPage;
    using WebPage::acceptNavigationRequest;
    using WebPage::allowCertificateError;
    using WebPage::createWindow;
};

class TestWebPage : public QObject
{
    Q_OBJECT

public:
    static void prepareEnvironment(TestEnvironment &environment)
    {
        // The service address is loopback on a reserved port, where initTestCase starts the page
        // server. The fake-device flag is appended to any flags already set rather than replacing
        // them.
        environment.setVariable("KESTRELHUB_SERVICE_URL", loopbackUrl(environment.reservePort("service")));
        // A camera the engine makes up: a granted request gets a stream.
        environment.setVariable("QTWEBENGINE_CHROMIUM_FLAGS", qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS") +
                                                                  QLatin1String(" --use-fake-device-for-media-stream"));
    }

private:
    // The page server is the service.
    static QString serviceUrl() { return loopbackUrl(TestEnvironment::reservedPort("service")); }

    UrlRecorder m_recorder;
    // Listens on the service's port, so its base URL is the service's address.
    PageServer m_pages;

    // Returns the first visible pop-up window, or null when there is none; cleanup closes them one
    // by one until this gives null.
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
        // Every scheme the tests touch goes to the recorder, including the refused ones, so a
        // refused URL that still reached the system would show up there.
        for (const char *scheme : {"http", "https", "mailto", "file", "smb", "kh"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_recorder, "open");
        khApp->initialize();
        // The pages are registered on the running server; "/sandboxed" carries its extra header
        // through the content type string.
        QVERIFY(m_pages.start(TestEnvironment::reservedPort("service")));
        m_pages.setPage(QStringLiteral("/camera"), CameraPage);
        m_pages.setPage(QStringLiteral("/links"), LinkPage);
        // The header rides on the content type: the document gets an opaque origin.
        m_pages.setPage(QStringLiteral("/sandboxed"), "<title>sandboxed</title>",
                        "text/html\r\nContent-Security-Policy: sandbox allow-scripts");
    }

    void init()
    {
        // Each test starts with empty settings, no recorded URLs and no recorded message boxes.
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
        // "opened" is the one URL expected at the system's handler; an empty string means nothing
        // is expected.
        QTest::addColumn<QString>("opened");
        const int link = QWebEnginePage::NavigationTypeLinkClicked;
        // The marker "khopen=browser" is taken out of the query and the rest is kept:
        // "a?khopen=browser&x=1" goes to the system as "a?x=1", and the view itself does not
        // navigate.
        QTest::newRow("marker removed") << "https://docs.example/a?khopen=browser&x=1" << link << false
                                        << "https://docs.example/a?x=1";
        QTest::newRow("marker only item") << "https://docs.example/a?khopen=browser" << link << false
                                          << "https://docs.example/a";
        // Only the value "browser" counts as the marker; "tab" is an ordinary link.
        QTest::newRow("other marker value") << "https://docs.example/a?khopen=tab" << link << true << "";
        QTest::newRow("plain link") << "https://docs.example/a" << link << true << "";
        // On a file: URL the marker does not help: the link is refused and nothing is opened.
        QTest::newRow("marker on file: is refused") << "file:///etc/passwd?khopen=browser" << link << false << "";
        QTest::newRow("mailto goes to the system") << "mailto:ann@example.com" << link << true << "";
        QTest::newRow("file: link refused") << "file:///etc/passwd" << link << false << "";
        QTest::newRow("smb: refused") << "smb://server/share" << link << false << "";
        QTest::newRow("custom scheme refused") << "kh://run?x" << link << false << "";
        // The same scheme refused as a clicked link is accepted when typed, so the navigation type
        // decides.
        QTest::newRow("typed file: allowed") << "file:///tmp/x.html" << int(QWebEnginePage::NavigationTypeTyped)
                                             << true << "";
    }
    void navigationPolicy()
    {
        QFETCH(QString, url);
        QFETCH(int, type);
        QFETCH(bool, accepted);
        QFETCH(QString, opened);
        ProbePage page(WebProfile::instance(), nullptr);
        QCOMPARE(page.acceptNavigationRequest(QUrl(url), QWebEnginePage::NavigationType(type), true), accepted);
        // The whole recorded list is compared, so exactly one URL, or none, must have been handed
        // over.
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
        // The return value and the recorder must agree: a URL reported as opened was really handed
        // over once.
        QCOMPARE(m_recorder.opened.size(), opened ? 1 : 0);
    }

    // A new window over a marked link opens the link, marker kept, in the
    // system's browser and creates nothing.
    void newWindowOverAMarkedLink()
    {
        ProbePage page(WebProfile::instance(), nullptr);
        // The hovered link is what createWindow acts on, so it is set first.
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
        // The base URL makes this page the service's root.
        view->setHtml(QStringLiteral("<html><body>home</body></html>"), QUrl(serviceUrl() + QLatin1Char('/')));
        QVERIFY(loaded.wait(20000));
        view->page()->runJavaScript(QStringLiteral("window.open('about:blank', '_blank')"));
        QTRY_VERIFY_WITH_TIMEOUT(popupWindow(), 10000);
        const QRect expected = PopManager::defaultGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        QCOMPARE(popupWindow()->size(), expected.size());
        // Both sides are the available area divided by 1.5: on 1920x1080 that is 1280x720.
        QCOMPARE(expected.size(), QSize(int(QGuiApplication::primaryScreen()->availableGeometry().width() / 1.5),
                                        int(QGuiApplication::primaryScreen()->availableGeometry().height() / 1.5)));
    }

    // Client scripts carry message texts and file keys: they run only in a
    // page of the service itself.
    void clientScriptsRunOnlyInServicePages_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("runs");
        QTest::newRow("service") << serviceUrl() + QLatin1String("/projects") << true;
        // Same host, next port: a different origin, so scripts must not run.
        QTest::newRow("other port") << loopbackUrl(TestEnvironment::reservedPort("service") + 1) +
                                           QLatin1String("/projects")
                                    << false;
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
        // Scripts run in order: once this answers, the one above has had its turn.
        QCOMPARE(evaluate(view->page(), QStringLiteral("document.title")) == QLatin1String("ran"), runs);
    }

    // The address is checked when a client script is sent, the document's
    // origin when it runs: a navigation may commit in between, and a page at
    // the service's address may be of no origin of the service at all (a
    // sandboxed document, which the address check cannot tell).
    void clientScriptsRunOnlyInDocumentsOfTheService()
    {
        WebView *view = khApp->mainWindow()->currentWebView();
        QSignalSpy loaded(view, &WebView::loadFinished);
        view->load(QUrl(m_pages.baseUrl() + QLatin1String("/sandboxed")));
        QVERIFY(loaded.wait(20000));
        // The sandbox header leaves the address at the service while the document's origin is
        // "null".
        QCOMPARE(evaluate(view->page(), QStringLiteral("location.origin + ' ' + window.origin")),
                 m_pages.baseUrl() + QLatin1String(" null"));

        khApp->excuteJavaScript(QStringLiteral("document.title = 'ran'"));
        // Scripts run in order: once this answers, the one above has had its turn.
        const QString title = evaluate(view->page(), QStringLiteral("document.title"));
        // The same server without the sandbox then lets the script run, so the refusal above came
        // from the origin check alone.
        view->load(QUrl(m_pages.baseUrl() + QLatin1String("/links")));
        QVERIFY(loaded.wait(20000));
        khApp->excuteJavaScript(QStringLiteral("document.title = 'ran'"));
        const QString serviceTitle = evaluate(view->page(), QStringLiteral("document.title"));
        QCOMPARE(title, QStringLiteral("sandboxed"));
        QCOMPARE(serviceTitle, QStringLiteral("ran"));
    }

    // Login and OAuth pages close their own window when they are done.
    void popupWindowClosesWhenItsPageAsks()
    {
        // The pointer turns null only when the pop-up is destroyed, not just hidden, by the page's
        // window.close().
        QPointer<PopManager> popup = new PopManager;
        QSignalSpy loaded(popup->currentWebView(), &WebView::loadFinished);
        popup->currentWebView()->setHtml(QStringLiteral("<p>signed in</p>"), QUrl(serviceUrl()));
        QVERIFY(loaded.wait(20000));
        popup->currentWebView()->page()->runJavaScript(QStringLiteral("window.close()"));
        QTRY_VERIFY_WITH_TIMEOUT(popup.isNull(), 10000);
    }

    // A new window for an address the client refuses (or hands to the
    // system's browser) does not stay behind empty; the opener sees it closed.
    void refusedNewWindowsClose_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("opened");
        // "open" is a script expression whose value becomes window.opened; "opened" is what the
        // system's handler must get, with the marker removed.
        QTest::newRow("custom scheme") << "window.open('kh://run?x')"
                                       << "";
        QTest::newRow("file") << "window.open('file:///etc/passwd')"
                              << "";
        QTest::newRow("browser marker") << "window.open('https://docs.example/a?khopen=browser')"
                                        << "https://docs.example/a";
        // A clicked anchor with target _blank; the expression returns null, so there is no handle
        // to check below.
        QTest::newRow("link to a new window")
            << "(function(){var a=document.createElement('a');a.href='smb://host/share';a.target='_blank';"
               "document.body.appendChild(a);a.click();return null;})()"
            << "";
    }
    void refusedNewWindowsClose()
    {
        QFETCH(QString, open);
        QFETCH(QString, opened);
        WebView *view = khApp->mainWindow()->currentWebView();
        QSignalSpy loaded(view, &WebView::loadFinished);
        view->setHtml(QStringLiteral("<body>home</body>"), QUrl(serviceUrl() + QLatin1String("/projects")));
        QVERIFY(loaded.wait(20000));
        // Installed just before the window opens, so only that window is recorded.
        PopupWatcher popups;
        const QString handle =
            evaluate(view->page(), QStringLiteral("window.opened = %1; String(!!window.opened)").arg(open));
        // Exactly one pop-up must appear and then be destroyed.
        QTRY_COMPARE_WITH_TIMEOUT(popups.shown.size(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(popups.shown.first().isNull(), 10000);
        // Only when window.open gave the page a handle can its closed flag be checked.
        if (handle == QLatin1String("true")) // what the opener sees
            QCOMPARE(evaluate(view->page(), QStringLiteral("String(window.opened.closed)")), QStringLiteral("true"));
        QCOMPARE(m_recorder.opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
    }

    // "Open link in New Tab" follows the tabs the window was built with, not
    // the setting as it is now.
    void openLinkInNewTabFollowsTheWindow_data()
    {
        QTest::addColumn<bool>("builtWithTabs");
        QTest::newRow("single view, tabs turned on since") << false;
        QTest::newRow("tabs, turned off since") << true;
    }
    void openLinkInNewTabFollowsTheWindow()
    {
        QFETCH(bool, builtWithTabs);
        // The setting is written before the window is built and flipped after, so only the value
        // read during construction can produce the expected menu.
        writeSetting(Keys::IsCheckTabs, builtWithTabs);
        MainWindow window;
        writeSetting(Keys::IsCheckTabs, !builtWithTabs);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        WebView *view = window.currentWebView();
        QSignalSpy loaded(view, &WebView::loadFinished);
        view->load(QUrl(m_pages.baseUrl() + QLatin1String("/links")));
        QVERIFY(loaded.wait(20000));
        // The focus proxy is the widget that receives input; clicks need it to exist.
        QTRY_VERIFY(view->focusProxy());

        // Right after its load, Qt 6's page may not take input yet: click
        // again until a menu opens.
        QMenu *menu = nullptr;
        // Each attempt right-clicks the centre, on the full-page link, and waits one second for a
        // visible menu; the outer retry repeats for up to 10 seconds.
        const auto rightClickOpensMenu = [&] {
            QTest::mouseClick(view->focusProxy(), Qt::RightButton, {}, view->rect().center());
            return QTest::qWaitFor([&] { return (menu = view->findChild<QMenu *>()) && menu->isVisible(); }, 1000);
        };
        QTRY_VERIFY_WITH_TIMEOUT(rightClickOpensMenu(), 10000);
        // Entries are read before the menu closes; a failure message lists them joined with "|".
        const QStringList entries = texts(menu->actions());
        menu->close();
        QVERIFY2(entries.contains(QLatin1String("Copy link address")), qPrintable(entries.join(QLatin1Char('|'))));
        QCOMPARE(entries.contains(QLatin1String("Open link in New Tab")), builtWithTabs);
    }

    void zoomIsStoredAndRestored()
    {
        MainWindow *window = khApp->mainWindow();
        WebView *view = window->currentWebView();
        // Starting from 1.0, three steps of 0.1 each store 1.3.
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
        // A new pop-up takes the stored 1.3 when its page loads; compared with a tolerance because
        // of rounding.
        QVERIFY(qAbs(other->zoomFactor() - 1.3) < 1e-9);
        other->zoomReset();
        // Resetting in the pop-up stores 1.0 for every view.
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
        // Columns: whether a value is stored, that value, the device pixel ratio, the screen's dpi
        // and the expected zoom. With nothing stored, or 1.0 stored, on a ratio-2 screen at 72
        // dpi, 0.7 is expected; a stored 1.2 is kept as it is.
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
    // anything else only when the user says yes. What the page gets is
    // what counts.
    void mediaCapturePermission_data()
    {
        QTest::addColumn<bool>("servicePage");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("outcome");
        // NoButton means no answer is queued, because no question is expected.
        QTest::newRow("service, no question") << true << int(QMessageBox::NoButton) << "granted";
        QTest::newRow("other site, refused") << false << int(QMessageBox::No) << "NotAllowedError";
        QTest::newRow("other site, allowed") << false << int(QMessageBox::Yes) << "granted";
    }
    void mediaCapturePermission()
    {
        QFETCH(bool, servicePage);
        QFETCH(int, answer);
        QFETCH(QString, outcome);
        // "localhost" on the service's port is another site.
        const QUrl url(servicePage ? m_pages.baseUrl() + QLatin1String("/camera")
                                   : QStringLiteral("http://localhost:%1/camera").arg(m_pages.serverPort()));
        if (answer != QMessageBox::NoButton)
            MessageBox::queueAnswer(QMessageBox::StandardButton(answer));

        WebView view(nullptr, nullptr);
        view.setPage(new ProbePage(WebProfile::instance(), &view));
        view.load(url);
        // Polls until one of the promise's callbacks has set the outcome, for up to 15 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!evaluate(view.page(), QStringLiteral("window.outcome")).isEmpty(), 15000);
        const QString got = evaluate(view.page(), QStringLiteral("window.outcome"));
        QCOMPARE(got, outcome);
        // Other sites get exactly one question, and it names the host and port.
        QCOMPARE(MessageBox::shownBoxes().size(), servicePage ? 0 : 1);
        if (!servicePage)
            QVERIFY(
                MessageBox::shownBoxes().first().contains(QStringLiteral("localhost:%1").arg(m_pages.serverPort())));
    }

    void otherFeaturesStayUnanswered()
    {
        ProbePage page(WebProfile::instance(), nullptr);
        // Geolocation from another site and notifications from the service both stay unanswered,
        // with no question shown.
        page.webFeaturePermissionRequested(QUrl(QStringLiteral("https://other.example")), QWebEnginePage::Geolocation);
        page.webFeaturePermissionRequested(QUrl(serviceUrl()), QWebEnginePage::Notifications);
        QVERIFY(MessageBox::shownBoxes().isEmpty());
    }

    void certificateErrorsAreNeverAcceptedSilently()
    {
        ProbePage page(WebProfile::instance(), nullptr);
        const QUrl url(QStringLiteral("https://self-signed.example/"));
        // The queued No refuses the error; the question names the host and the error text.
        MessageBox::queueAnswer(QMessageBox::No);
        QVERIFY(!page.allowCertificateError(url, QStringLiteral("Authority invalid")));
        QVERIFY(MessageBox::shownBoxes().last().contains(QLatin1String("self-signed.example")));
        QVERIFY(MessageBox::shownBoxes().last().contains(QLatin1String("Authority invalid")));

        MessageBox::queueAnswer(QMessageBox::Yes);
        // The queued Yes accepts it, whatever the error text.
        QVERIFY(page.allowCertificateError(url, QStringLiteral("x")));
    }

    // A real page with an untrusted certificate: the user is asked, and the
    // page loads only when the answer is yes.
    void untrustedCertificateAsksTheUser()
    {
        // The folder holds the key and certificate and is removed when the test ends.
        QTemporaryDir folder;
        UntrustedTlsServer server;
        QVERIFY(server.start(folder.path()));
        WebView view(nullptr, nullptr);
        // A plain WebPage, so the real certificate hook is exercised.
        auto *page = new WebPage(WebProfile::instance(), &view);
        view.setPage(page);
        view.show();
        QSignalSpy loaded(page, &QWebEnginePage::loadFinished);

        MessageBox::queueAnswer(QMessageBox::No);
        page->load(server.url());
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 30000);
        // With No, the load fails and the untrusted page's title never appears.
        QCOMPARE(loaded.takeFirst().first().toBool(), false);
        QVERIFY(!MessageBox::shownBoxes().isEmpty());
        QVERIFY(MessageBox::shownBoxes().last().contains(QLatin1String("127.0.0.1")));
        QVERIFY(page->title() != QLatin1String("untrusted"));

        // The refusal is not remembered: loading again asks once more, so exactly one more box is
        // expected.
        const int asked = MessageBox::shownBoxes().size();
        MessageBox::queueAnswer(QMessageBox::Yes);
        page->load(server.url());
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 30000);
        QCOMPARE(loaded.takeFirst().first().toBool(), true);
        QCOMPARE(MessageBox::shownBoxes().size(), asked + 1);
        // Polled, because the title may be set after loadFinished arrives.
        QTRY_COMPARE_WITH_TIMEOUT(page->title(), QStringLiteral("untrusted"), 10000);
    }
};

// Initialized by the test, once its page server is up.
KH_WEBAPP_MAIN(TestWebPage, false)
#include "tst_webpage.moc"
