/*
 * End-to-end checks that the native bridge serves only the service's own main frame. Two
 * PageServers on different loopback ports play the service and another site. The client is
 * initialised, the bridge script's registration is checked, and every URL scheme the desktop could
 * open is routed to a recorder so that nothing is really launched. Tests load the service,
 * navigate away, embed a foreign frame and call the bridge objects directly, judging by popups,
 * the tray's unread flag, recorded URLs and events seen by the main page. init and cleanup reset
 * those observations between tests.
 */
#include "app/diagnosticlog.h"
#include "bridge/nativeapi.h"
#include "bridge/webscriptextension.h"
#include "downloads/downloaditemstore.h"
#include "notify/popup.h"
#include "pageserver.h"
#include "shell/mainwindow.h"
#include "shell/webpage.h"
#include "shell/webprofile.h"
#include "shell/webview.h"
#include "webtest.h"

#include <QDesktopServices>
#include <QFile>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>

namespace
{

// A page of another site (the same host on another port). The bridge script
// is not there, so it makes its own channel client on the page's transport,
// as any site could, and tries every call. The last call's answer comes after
// every earlier call has been handled.
constexpr char ForeignPage[] = R"(<!DOCTYPE html><html><head><title>Foreign</title>
<script src="/qwebchannel.js"></script><script>
window.done = false;
function tryAll() {
    new QWebChannel(qt.webChannelTransport, function(channel) {
        var o = channel.objects;
        window.gd = o.nativeAPI.gdInfo;
        window.ver = o.nativeAPI.version;
        o.WebExtensionWin10.showNotification('{"title":"foreign:x","content":"","icon":""}');
        o.WebExtensionWin10.messageCount('0');
        o.WebExtensionWin10.openFile('abcdefghij');
        o.nativeAPI.openUrl('http://example.invalid/from-foreign');
        o.khscreenshot.startScreenShot();
        o.WebExtensionWin10.messageCount('0', function() { window.done = true; });
    });
    return true;
}
</script></head><body>foreign</body></html>)";

// What the bridge script leaves in a page: the downloaded file keys and a
// stand-in for the browser's notifications (the browser's own is native code).
constexpr char BridgeLeftovers[] =
    "[typeof windowsalreadydownload, typeof WebExtensionWin10, typeof nativeAPI, "
    "typeof Notification === 'function' && /\\[native code\\]/.test(Function.prototype.toString.call(Notification))]"
    ".join()";

// A service page that embeds a frame of another site.
constexpr char FrameHostPage[] = R"(<!DOCTYPE html><html><head><title>Host</title></head><body>
<iframe src="%1/frame"></iframe></body></html>)";

// The embedded frame brings its own web channel client and tries to reach
// the client both through the transport and through its parent.
constexpr char FramePage[] = R"(<!DOCTYPE html><html><head><script src="/qwebchannel.js"></script><script>
var has = typeof qt !== 'undefined' && !!qt && !!qt.webChannelTransport;
var parentReach = 'blocked';
try { parent.WebExtensionWin10.showNotification('{"title":"frame"}'); parentReach = 'reached'; } catch (e) {}
try { top.nativeAPI.openUrl('http://example.invalid/from-parent'); parentReach = 'reached'; } catch (e) {}
if (has) {
    new QWebChannel(qt.webChannelTransport, function(channel) {
        var o = channel.objects;
        if (o.WebExtensionWin10) {
            o.WebExtensionWin10.showNotification('{"title":"frame:x"}');
            o.WebExtensionWin10.messageCount('0');
        }
        if (o.nativeAPI) {
            o.nativeAPI.openUrl('http://example.invalid/from-frame');
            fetch('/report?gd=' + encodeURIComponent(o.nativeAPI.gdInfo));
        }
    });
}
fetch('/report?transport=' + has + '&parent=' + parentReach);
</script></head><body>frame</body></html>)";

// Receives every URL the desktop services are asked to open, in call order.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }
};

// Every scheme the tests use, plus an empty scheme for scheme-less paths, so any open attempt
// lands in the recorder.
const QStringList RecordedSchemes = {"http", "https", "mailto", "file", "javascript", "smb", "ftp", "data", ""};

// Only visible Popup windows count, found among all top-level widgets.
QList<Popup *> openPopups()
{
    QList<Popup *> popups;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *popup = qobject_cast<Popup *>(widget); popup && popup->isVisible())
            popups << popup;
    }
    return popups;
}

// The profile's scripts of one name.
QList<QWebEngineScript> scriptsNamed(const QString &name)
{
    QList<QWebEngineScript> found;
    for (const QWebEngineScript &script : WebProfile::instance()->scripts()->toList())
        if (script.name() == name)
            found << script;
    return found;
}

} // namespace

class TestBridgeOrigin : public QObject
{
    Q_OBJECT

private:
    PageServer m_service;
    PageServer m_foreign;
    UrlRecorder m_recorder;
    // The log text captured before initialisation; gdInfo must return exactly this to the service
    // page.
    QString m_diagnostic;

    QWebEnginePage *mainPage() { return khApp->mainWindow()->currentWebView()->page(); }

    // Sets the tray to its unread state so tests can check that foreign calls leave it that way.
    void markTrayUnread()
    {
        trayShowsUnread = true;
        khApp->mainWindow()->trayIcon()->setIcon(QIcon(QStringLiteral(":/images/windowstrayicon/windowsBlue.png")));
    }

public:
    static void prepareEnvironment(TestEnvironment &environment)
    {
        // The service URL must be fixed before the client starts, so its port is reserved here and
        // reused by initTestCase.
        environment.setVariable("KESTRELHUB_SERVICE_URL", loopbackUrl(environment.reservePort("service")));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.start(TestEnvironment::reservedPort("service")));
        QVERIFY(m_foreign.start());
        // Different ports make the same host count as a different site.
        QVERIFY(m_service.serverPort() != m_foreign.serverPort());

        QFile client(QStringLiteral(":/html/qwebchannel.js"));
        QVERIFY(client.open(QIODevice::ReadOnly));
        const QByteArray clientScript = client.readAll();
        m_service.setPage(QStringLiteral("/projects"), WebTest::ServicePage);
        m_service.setPage(QStringLiteral("/frame-host"),
                          QString::fromUtf8(FrameHostPage).arg(m_foreign.baseUrl()).toUtf8());
        m_foreign.setPage(QStringLiteral("/foreign"), ForeignPage);
        m_foreign.setPage(QStringLiteral("/frame"), FramePage);
        m_foreign.setPage(QStringLiteral("/report"), "ok", "text/plain");
        m_foreign.setPage(QStringLiteral("/qwebchannel.js"), clientScript, "text/javascript");

        DiagnosticLog::record(QStringLiteral("a diagnostic line"), "probe.cpp", "probe");
        m_diagnostic = DiagnosticLog::text();
        QVERIFY(!m_diagnostic.isEmpty());

        khApp->initialize();
        // The bridge reaches main frames only; the font script is off by default.
        const QList<QWebEngineScript> bridge = scriptsNamed(QStringLiteral("_kestrelhub_webchannel"));
        QCOMPARE(bridge.size(), 1);
        QVERIFY(!bridge.first().runsOnSubFrames());
        QCOMPARE(bridge.first().worldId(), quint32(QWebEngineScript::MainWorld));
        QCOMPARE(bridge.first().injectionPoint(), QWebEngineScript::DocumentReady);
        QVERIFY(scriptsNamed(QStringLiteral("_kestrelhub_font")).isEmpty());
        // The handlers are set before the home page loads, so no open from the page can reach the
        // desktop.
        for (const QString &scheme : RecordedSchemes)
            QDesktopServices::setUrlHandler(scheme, &m_recorder, "open");

        khApp->mainWindow()->loadHomePage();
        QVERIFY(WebTest::waitForBridge(mainPage()));
    }

    void cleanupTestCase()
    {
        for (const QString &scheme : RecordedSchemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    void init()
    {
        m_recorder.urls.clear();
        // Empties the main page's arrays that collect what the bridge reports, so each test counts
        // only its own.
        WebTest::evaluate(mainPage(), QStringLiteral("window.got = []; window.events = [];"));
    }

    void cleanup()
    {
        // Deleting popups and resetting the tray keep one test's notifications out of the next.
        for (Popup *popup : openPopups())
            delete popup;
        khApp->mainWindow()->resetTrayIcon();
    }

    void servicePageReachesEveryObject()
    {
        QCOMPARE(WebTest::evaluate(mainPage(), QStringLiteral("nativeAPI.version")).toString(), QStringLiteral("1.13"));
        // gdInfo hands the diagnostic log text to the service page.
        QCOMPARE(WebTest::evaluate(mainPage(), QStringLiteral("nativeAPI.gdInfo")).toString(), m_diagnostic);
        QCOMPARE(WebTest::evaluate(mainPage(), QStringLiteral("[typeof WebExtensionWin10.showNotification, "
                                                              "typeof WebExtensionWin10.openFile, "
                                                              "typeof WebExtensionWin10.messageCount, "
                                                              "WebExtensionWin10.fileIsExist('test')].join()"))
                     .toString(),
                 QStringLiteral("function,function,function,1"));
        // The screenshot object has no global; the web app finds it on the channel.
        QVERIFY(WebTest::evaluate(mainPage(), QStringLiteral("typeof khscreenshot")).toString() ==
                QLatin1String("undefined"));

        // https is an allowed scheme, so the call reaches the recorder; QTRY waits because the
        // call crosses the channel.
        WebTest::evaluate(mainPage(), QStringLiteral("nativeAPI.openUrl('https://example.invalid/help?a=1')"));
        QTRY_COMPARE(m_recorder.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.invalid/help?a=1"))});
    }

    // The same page, once navigated to another site, gets no bridge script:
    // no file keys, the browser's own Notification, no globals. Its own
    // channel client reaches the objects, which do nothing for it.
    void anotherOriginChangesNothing()
    {
        WebPage page(WebProfile::instance(), nullptr);
        QVERIFY(WebTest::load(&page, QUrl(m_service.baseUrl() + QLatin1String("/projects"))));
        // A separate WebPage on the shared profile gets the bridge too while it shows the service.
        QVERIFY(WebTest::waitForBridge(&page));
        QCOMPARE(WebTest::evaluate(&page, QStringLiteral("nativeAPI.gdInfo")).toString(), m_diagnostic);
        QCOMPARE(WebTest::evaluate(&page, QLatin1String(BridgeLeftovers)).toString(),
                 QStringLiteral("object,object,object,false"));

        // Once on the other port, the last flag is true only when Notification is the browser's
        // native function again.
        QVERIFY(WebTest::load(&page, QUrl(m_foreign.baseUrl() + QLatin1String("/foreign"))));
        // The bridge script runs when the document is ready, before the load finishes.
        QCOMPARE(WebTest::evaluate(&page, QLatin1String(BridgeLeftovers)).toString(),
                 QStringLiteral("undefined,undefined,undefined,true"));

        markTrayUnread();
        QVERIFY(WebTest::evaluate(&page, QStringLiteral("tryAll()")).toBool());
        QVERIFY(WebTest::waitFor(&page, QStringLiteral("window.done")));
        // Through its own channel client, the foreign page reads the version but gets an empty
        // gdInfo. None of its calls opens a popup, changes the tray, opens a URL or sends events
        // to the main page.
        QCOMPARE(WebTest::evaluate(&page, QStringLiteral("window.gd")).toString(), QString());
        QCOMPARE(WebTest::evaluate(&page, QStringLiteral("window.ver")).toString(), QStringLiteral("1.13"));
        QVERIFY(openPopups().isEmpty());
        QVERIFY(trayShowsUnread);
        QVERIFY(m_recorder.urls.isEmpty());
        QCOMPARE(WebTest::evaluate(mainPage(), QStringLiteral("window.events.length")).toInt(), 0);
    }

    // The web app reads the bridge's version, which is not the program's.
    void versionIsTheBridgesOwn()
    {
        const QString release = QCoreApplication::applicationVersion();
        // The application version is changed and restored around the call, so the result cannot
        // have come from it.
        QCoreApplication::setApplicationVersion(QStringLiteral("7.2.1"));
        const QString version = NativeAPI(mainPage()).version();
        QCoreApplication::setApplicationVersion(release);
        QCOMPARE(version, QStringLiteral("1.13"));
    }

    void frameOfAnotherSiteGetsNothing()
    {
        WebPage page(WebProfile::instance(), nullptr);
        m_foreign.clearRequests();
        markTrayUnread();
        QVERIFY(WebTest::load(&page, QUrl(m_service.baseUrl() + QLatin1String("/frame-host"))));
        // The frame's own report shows it had no transport and could not reach its parent's
        // globals.
        QTRY_VERIFY_WITH_TIMEOUT(
            m_foreign.requests().contains(QStringLiteral("/report?transport=false&parent=blocked")), 10000);
        // The host page itself is the service and keeps its objects.
        QVERIFY(WebTest::waitForBridge(&page));
        // The fixed wait gives any late channel call from the frame time to act before the absence
        // checks.
        QTest::qWait(1500);
        QVERIFY(openPopups().isEmpty());
        QVERIFY(trayShowsUnread);
        QVERIFY(m_recorder.urls.isEmpty());
        // A /report?gd= request would mean the frame reached nativeAPI.
        for (const QString &request : m_foreign.requests())
            QVERIFY2(!request.startsWith(QLatin1String("/report?gd=")), qPrintable(request));
    }

    void openUrlSchemes_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("http") << "http://example.invalid/a" << true;
        QTest::newRow("https") << "https://example.invalid/a?b=c#d" << true;
        QTest::newRow("mailto") << "mailto:someone@example.invalid" << true;
        // Scheme matching ignores case.
        QTest::newRow("upper case") << "HTTPS://EXAMPLE.INVALID/" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("smb") << "smb://host/share" << false;
        QTest::newRow("ftp") << "ftp://example.invalid/" << false;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
        QTest::newRow("no scheme") << "/etc/passwd" << false;
        QTest::newRow("empty") << "" << false;
    }
    void openUrlSchemes()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        NativeAPI api(mainPage());
        api.openUrl(url);
        QCOMPARE(m_recorder.urls.size(), opened ? 1 : 0);
        // The recorder gets the URL as QUrl parses it in tolerant mode.
        if (opened)
            QCOMPARE(m_recorder.urls.first(), QUrl(url, QUrl::TolerantMode));
    }

    void openFile()
    {
        const QString location = QDir::tempPath() + QLatin1String("/kh-bridge-report.txt");
        QFile file(location);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Two store entries: one points at an existing empty file, the other at a file that was
        // never made.
        QVERIFY(insertDownload({"reportfilekey", "kh-bridge-report.txt", "http://x/", location, "0 B"}));
        QVERIFY(insertDownload({"gonefilekey1", "gone.txt", "http://x/", location + ".gone", "0 B"}));

        WebScriptExtension extension(mainPage());
        extension.openFile(QStringLiteral("reportfilekey"));
        QCOMPARE(m_recorder.urls, QList<QUrl>{QUrl::fromLocalFile(location)});

        // A key the store does not hold, and one whose file is gone: the
        // page hears that the file is not downloaded.
        WebTest::evaluate(mainPage(), QStringLiteral("windowsalreadydownload.push('gonefilekey1')"));
        // Listing the missing file's key in the page first lets the later fileIsExist check show
        // it no longer counts after the failed open; the quote in the unknown key checks it
        // reaches the page intact.
        extension.openFile(QStringLiteral("unknownkey'1"));
        extension.openFile(QStringLiteral("gonefilekey1"));
        QVERIFY(WebTest::waitFor(mainPage(), QStringLiteral("window.events.length == 2")));
        QCOMPARE(WebTest::evaluate(mainPage(), QStringLiteral("window.events")).toStringList(),
                 (QStringList{"fileDownloaded:unknownkey'1", "fileDownloaded:gonefilekey1"}));
        QCOMPARE(WebTest::evaluate(mainPage(), QStringLiteral("WebExtensionWin10.fileIsExist('gonefilekey1')")).toInt(),
                 0);
        // Neither failed open reached the desktop; only the first call opened a file.
        QCOMPARE(m_recorder.urls.size(), 1);
        file.remove();
    }
};

KH_WEBAPP_MAIN(TestBridgeOrigin, false)
#include "tst_bridgeorigin.moc"
