/*
 * Checks, against two local page servers, when a finished screenshot handed to the application is
 * pasted into the page that holds the caret. One server becomes the service through the
 * private-deployment main-page setting, and the other stands for any other site. Each data row
 * loads the notes page from one server, possibly framing the other's page, and clicks into the
 * editable area or the frame. It then calls pasteScreenShot and reads back what the page recorded
 * and what the main window's status line shows. initTestCase must run first, since it starts both
 * servers and shows the window.
 */
#include "app/webapplication.h"
#include "pageserver.h"
#include "settings/settings.h"
#include "shell/mainwindow.h"
#include "shell/webview.h"
#include "webtest.h"

#include <QClipboard>
#include <QPainter>
#include <QStatusBar>

namespace
{

// An editable area that notes every picture pasted into it, and, with
// ?frame=<url>, a frame of that page. A frame tells its parent what it was
// given, since the test reads only the top page.
constexpr char NotesPage[] = R"(<!DOCTYPE html><html><head><title>Notes</title><style>
#area { width: 300px; height: 120px; border: 1px solid; }
iframe { width: 340px; height: 160px; }
</style></head><body>
<div id="area" contenteditable="true"></div>
<iframe id="frame"></iframe>
<script>
window.pasted = [];
window.framePasted = [];
document.addEventListener('paste', function(event) {
    var items = Array.prototype.slice.call(event.clipboardData.items);
    var picture = items.filter(function(item) { return item.kind == 'file'; })[0];
    var what = picture ? picture.type : 'text';
    event.preventDefault();
    window.pasted.push(what);
    if (window !== window.top)
        window.parent.postMessage({pasted: what}, '*');
}, true);
window.addEventListener('message', function(event) {
    if (event.data && event.data.pasted)
        window.framePasted.push(event.data.pasted);
});
var frame = new URLSearchParams(location.search).get('frame');
if (frame) {
    document.getElementById('frame').onload = function() { window.frameLoaded = true; };
    document.getElementById('frame').src = frame;
}
else
    document.getElementById('frame').remove();
</script></body></html>)";

// The whole status line the refusing rows expect; it is compared in full, so any change to the
// application's wording has to be made here as well.
constexpr char RefusedNote[] = "The screenshot was not pasted into this page because it is not Kestrelhub's. "
                               "The picture is on the clipboard.";

// A plain red 64 by 48 picture. Only its size is checked on the clipboard; its content is never
// compared.
QPixmap capture()
{
    QPixmap pixmap(64, 48);
    pixmap.fill(Qt::red);
    return pixmap;
}

} // namespace

// A finished capture goes into the page where the caret is only when that
// document is the service's own; otherwise it stays on the clipboard and the
// window's status line says so.
class TestServicePaste : public QObject
{
    Q_OBJECT

private:
    // Two servers give two distinct origins that serve the same notes page, so the address alone
    // separates the service's document from another site's.
    PageServer m_service;
    PageServer m_other;

    // The page under test is whatever the main window's current view holds, looked up afresh on
    // each call.
    static WebView *view() { return khApp->mainWindow()->currentWebView(); }
    // Returns the note only while the bar is visible, so a hidden bar that still holds a message
    // reads as empty; statusLineGoesWithItsNote checks that clearing a message hides the bar.
    static QString statusText()
    {
        QStatusBar *line = khApp->mainWindow()->findChild<QStatusBar *>();
        return line && line->isVisible() ? line->currentMessage() : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        QVERIFY(m_other.start());
        m_service.setPage(QStringLiteral("/notes"), NotesPage);
        m_other.setPage(QStringLiteral("/notes"), NotesPage);
        // The service is wherever the private deployment's main page says.
        writeSetting(Keys::IsEnablePrivateDeployment, true);
        // The main page sits on the service server, so that server's notes page shares the main
        // page's origin while the other server's page does not.
        writeSetting(Keys::DefaultMainPage, QString(m_service.baseUrl() + QLatin1String("/projects")));
        khApp->mainWindow()->show();
        QVERIFY(QTest::qWaitForWindowExposed(khApp->mainWindow()));
    }

    void pastesOnlyIntoTheServicesDocument_data()
    {
        QTest::addColumn<QString>("page");  // "service" or "other"
        QTest::addColumn<QString>("frame"); // the embedded page's server, if any
        QTest::addColumn<bool>("pasted");
        // A paste is expected only when the top page and the framed page, if there is one, both
        // come from the service; a service frame inside another site is refused like another
        // site's frame inside the service page.
        QTest::newRow("service page") << "service"
                                      << "" << true;
        QTest::newRow("another site") << "other"
                                      << "" << false;
        QTest::newRow("another site's frame in the service page") << "service"
                                                                  << "other" << false;
        QTest::newRow("service frame in the service page") << "service"
                                                           << "service" << true;
        QTest::newRow("service frame in another site") << "other"
                                                       << "service" << false;
    }

    void pastesOnlyIntoTheServicesDocument()
    {
        QFETCH(QString, page);
        QFETCH(QString, frame);
        QFETCH(bool, pasted);
        // Maps a row's "service" or "other" to the notes page of that server.
        const auto base = [this](const QString &which) -> QString {
            return (which == QLatin1String("service") ? m_service : m_other).baseUrl() + QLatin1String("/notes");
        };
        QUrl url(base(page));
        if (!frame.isEmpty())
            url.setQuery(QStringLiteral("frame=") + QString::fromLatin1(QUrl::toPercentEncoding(base(frame))));
        // Cleared before loading so a refusal note left by the previous row cannot satisfy this
        // row's check.
        khApp->mainWindow()->statusBar()->clearMessage();
        // Retried until the load reports success and the view shows exactly the requested address,
        // query included.
        QTRY_VERIFY(WebTest::load(view()->page(), url) && view()->page()->url() == url);
        const QString target = frame.isEmpty() ? QStringLiteral("area") : QStringLiteral("frame");
        if (!frame.isEmpty())
            QVERIFY(WebTest::waitFor(view()->page(), QStringLiteral("window.frameLoaded === true")));

        // The user clicks into the notes (the frame's, when there is one).
        const QVariantList at =
            WebTest::evaluate(view()->page(), QStringLiteral("(function() { var r = document.getElementById('%1')"
                                                             ".getBoundingClientRect(); return [r.left + 30, "
                                                             "r.top + 30]; })()")
                                                  .arg(target))
                .toList();
        // The script returns a point 30 pixels in from the target's top-left corner, which lies
        // inside both the 300 by 120 area and the 340 by 160 frame.
        QCOMPARE(at.size(), 2);
        const QPoint point(at.at(0).toInt(), at.at(1).toInt());
        QWidget *surface = view()->focusProxy();
        QVERIFY(surface);
        QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, point);
        // When there is a frame, the top document's active element is the iframe itself, whose id
        // is 'frame'; focus inside the frame is not checked separately.
        QVERIFY(WebTest::waitFor(view()->page(), QStringLiteral("document.activeElement && "
                                                                "document.activeElement.id == '%1'")
                                                     .arg(target)));

        // Invoked by name on the application object. The clipboard is read straight after this
        // call, so the copy must be done by the time it returns.
        QMetaObject::invokeMethod(khApp, "pasteScreenShot", Q_ARG(QPixmap, capture()));
        // Whatever happens, the picture is on the clipboard.
        QCOMPARE(QApplication::clipboard()->image().size(), QSize(64, 48));
        const QString record = frame.isEmpty() ? QStringLiteral("window.pasted") : QStringLiteral("window.framePasted");
        if (pasted) {
            // join() equal to 'image/png' means exactly one paste was recorded and its first file
            // item had that type; with a frame, the record comes from the frame's message to the
            // top page.
            QVERIFY(WebTest::waitFor(view()->page(), record + QLatin1String(".join() == 'image/png'")));
            QCOMPARE(statusText(), QString());
        } else {
            // QTRY_COMPARE polls until the note shows or its timeout runs out.
            QTRY_COMPARE(statusText(), QLatin1String(RefusedNote));
            // Neither the top page nor any frame message recorded a paste, so joining both records
            // gives an empty string.
            QCOMPARE(
                WebTest::evaluate(view()->page(), QStringLiteral("window.pasted.concat(window.framePasted).join()"))
                    .toString(),
                QString());
        }
    }

    // The status line is there only while it says something.
    void statusLineGoesWithItsNote()
    {
        MainWindow *window = khApp->mainWindow();
        // The 60-second timeout keeps the message from expiring during the check, so only
        // clearMessage can hide the bar.
        window->showStatusMessage(QStringLiteral("note"), 60000);
        QVERIFY(window->statusBar()->isVisible());
        window->statusBar()->clearMessage();
        QVERIFY(!window->statusBar()->isVisible());
    }
};

KH_TEST_WEBAPP_MAIN(TestServicePaste)
#include "tst_servicepaste.moc"
