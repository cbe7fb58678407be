#include "e2esession.h"
#include "notify/popup.h"
#include "shell/mainwindow.h"
#include "shell/webview.h"
#include "webtest.h"

#include <QDir>
#include <QJsonArray>
#include <QPointer>

namespace {

// The stand-in answers as the service at 127.0.0.1 and, on the same port, as
// the analytics host under the name "localhost", and records every request
// with the host it was sent to.
constexpr char AnalyticsHost[] = "localhost";

// A page of the service that calls the analytics host twice (an image beacon,
// then a fetch) and only afterwards asks the service for a page of its own.
constexpr char BeaconPage[] = R"(<!DOCTYPE html><html><head><title>Beacon</title></head><body>
<img id="beacon" src="%1/collect?via=image"><script>
var beacon = document.getElementById('beacon');
function afterBeacon() {
    beacon.onload = beacon.onerror = null;
    fetch('%1/collect?via=fetch', {mode: 'no-cors'}).catch(function() {}).then(function() {
        return fetch('/help/?after=beacon');
    }).then(function() { window.done = true; }, function() { window.done = true; });
}
beacon.onload = beacon.onerror = afterBeacon;
if (beacon.complete) afterBeacon();
</script></body></html>)";

QList<QJsonObject> requestsTo(const E2eSession &session, const QString &path)
{
    QList<QJsonObject> found;
    for (const QJsonValue &value : session.events()) {
        const QJsonObject event = value.toObject();
        const QJsonObject data = event.value(QLatin1String("data")).toObject();
        if (event.value(QLatin1String("type")).toString() == QLatin1String("request") &&
            data.value(QLatin1String("path")).toString() == path)
            found << data;
    }
    return found;
}

} // namespace

// The analytics host hears nothing from the client's pages: neither from the
// window's pages nor from a notification pop-up's page.
class TestAnalyticsBlock : public QObject
{
    Q_OBJECT

private:
    E2eSession m_session{QDir::tempPath()};

    QString analyticsBase() const
    {
        return QStringLiteral("http://%1:%2").arg(QLatin1String(AnalyticsHost)).arg(m_session.servicePort());
    }

public:
    static void prepareEnvironment(TestEnvironment &environment)
    {
        environment.setVariable("KESTRELHUB_SERVICE_URL", loopbackUrl(environment.reservePort("service")));
        environment.setVariable("KESTRELHUB_ANALYTICS_HOST", QLatin1String(AnalyticsHost));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_session.startServiceOn(TestEnvironment::reservedPort("service")));
        khApp->initialize();
    }

    void init() { m_session.resetEvents(); }

    void windowPagesDoNotReachTheAnalyticsHost()
    {
        WebView *view = khApp->mainWindow()->currentWebView();
        QSignalSpy loaded(view, &WebView::loadFinished);
        view->setHtml(QString::fromUtf8(BeaconPage).arg(analyticsBase()),
                      QUrl(m_session.serviceUrl() + QLatin1String("/projects")));
        QVERIFY(loaded.wait(20000));
        QVERIFY(WebTest::waitFor(view->page(), QStringLiteral("window.done")));
        // The page's own request after the beacons arrived: the stand-in records
        // and would have seen the beacons first.
        QTRY_VERIFY_WITH_TIMEOUT(!requestsTo(m_session, QStringLiteral("/help/")).isEmpty(), 10000);
        QCOMPARE(requestsTo(m_session, QStringLiteral("/collect")), QList<QJsonObject>());
    }

    void notificationAvatarsDoNotReachTheAnalyticsHost()
    {
        QPointer<Popup> popup = new Popup;
        popup->showMessage(analyticsBase() + QLatin1String("/collect?via=avatar"), QStringLiteral("Alice:Hi"),
                           QString(), QStringLiteral("{}"));
        // Loaded or refused, the image is complete only once its request has ended.
        QVERIFY(WebTest::waitFor(popup->page(), QStringLiteral("document.images.length == 1 && "
                                                               "document.images[0].getAttribute('src') != '' && "
                                                               "document.images[0].complete")));
        QCOMPARE(requestsTo(m_session, QStringLiteral("/collect")), QList<QJsonObject>());
        delete popup;
    }
};

KH_WEBAPP_MAIN(TestAnalyticsBlock, false)
#include "tst_analyticsblock.moc"
