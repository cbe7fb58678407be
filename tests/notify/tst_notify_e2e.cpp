#include "bridge/webscriptextension.h"
#include "e2esession.h"
#include "xwindows.h"
#include "testenvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

namespace {

constexpr QSize PopupSize(372, 82);

// A message as another user's comment arrives: pretty-printed, so the text
// (which is also the message's id) holds line breaks, quotes and backslashes.
const QString QueuedMessage = QStringLiteral("{\"icon\": \"\",\n \"title\": \"Alice:It's \\\"done\\\"\",\n"
                                             " \"content\": \"\", \"id\": \"m-1\", \"path\": \"C:\\\\x\\u2028\"}");

QJsonObject dataOf(const QJsonObject &event)
{
    return event.value(QLatin1String("data")).toObject();
}

// The client's visible windows of the pop-up's size, with their positions.
QList<QRect> popupWindows(QProcess *client)
{
    QList<QRect> popups;
    for (const XWindows::Window &window : XWindows::visibleWindows(client->processId()))
        if (window.geometry.size() == PopupSize)
            popups << window.geometry;
    return popups;
}

} // namespace

// The real client against the stand-in service: a queued message pops up,
// a click opens it in the web app, and a page of another site reaches nothing.
class TestNotifyEndToEnd : public QObject
{
    Q_OBJECT

private:
    static QJsonObject waitForBridge(const E2eSession &session)
    {
        return session.waitForEvent(QStringLiteral("bridge"), 60000, [](const QJsonObject &event) {
            return dataOf(event).value(QLatin1String("ready")).toBool();
        });
    }

    static QJsonObject queueAction(const E2eSession &session, const QJsonObject &action)
    {
        session.resetEvents();
        session.post(QStringLiteral("/__test/queue-action"), QJsonDocument(action).toJson());
        return session.waitForEvent(QStringLiteral("actionDone"), 20000);
    }

    static QStringList browserOpened(const QString &file)
    {
        QFile log(file);
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // A probing page of another site got none of what the bridge script
    // leaves in the service's pages: no list of downloaded file keys, and
    // the browser's own Notification.
    static void verifyNoBridgeScript(const QJsonObject &done)
    {
        QCOMPARE(dataOf(done).value(QLatin1String("windowsalreadydownload")), QJsonValue(false));
        QCOMPARE(dataOf(done).value(QLatin1String("notificationReplaced")), QJsonValue(false));
    }

    // A probing page of another site read no diagnostic log, and its
    // openFile told the service's page nothing.
    static void verifyForeignProbesGotNothing(const QJsonArray &events, const QString &frame)
    {
        int attempts = 0;
        for (const QJsonValue &value : events) {
            const QJsonObject event = value.toObject();
            if (event.value(QLatin1String("type")).toString() == QLatin1String("clientEvents.trigger"))
                QVERIFY(
                    !dataOf(event).value(QLatin1String("name")).toString().contains(QLatin1String("foreignprobe01")));
            if (event.value(QLatin1String("type")).toString() != QLatin1String("foreignProbe"))
                continue;
            const QJsonObject probe = dataOf(event);
            if (probe.value(QLatin1String("frame")).toString() != frame)
                continue;
            ++attempts;
            const QString name = probe.value(QLatin1String("via")).toString() + QLatin1Char('.') +
                                 probe.value(QLatin1String("object")).toString() + QLatin1Char('.') +
                                 probe.value(QLatin1String("member")).toString();
            if (probe.value(QLatin1String("member")).toString() == QLatin1String("gdInfo") &&
                probe.value(QLatin1String("available")).toBool())
                QVERIFY2(probe.value(QLatin1String("value")).toString().isEmpty(), qPrintable(name));
        }
        QVERIFY(attempts > 0);
    }

private slots:
    void messagePopsUpAndOpensOnClick()
    {
        TestEnvironment profile;
        E2eSession session(profile.root());
        QVERIFY(session.startService());

        // The desktop's opener, as the client starts it: it only notes the address.
        const QString openedLog = session.fakeDesktopOpener();
        QVERIFY(!openedLog.isEmpty());

        QVERIFY(session.startClient());
        QVERIFY2(!waitForBridge(session).isEmpty(), "the page never got the client's objects");
        QProcess *client = session.client();

        // A queued message pops up in the corner and the page sees it
        // delivered. A page's first notification may come no sooner than the
        // rate limit after the page was made: until a pop-up shows, the
        // message is queued again.
        QList<QRect> popups;
        for (int attempt = 0; attempt < 3 && popups.isEmpty(); ++attempt) {
            session.post(QStringLiteral("/__test/queue-message"), QueuedMessage.toUtf8());
            QTest::qWaitFor([&] { return !(popups = popupWindows(client)).isEmpty(); }, 10000);
        }
        QCOMPARE(popups.size(), 1);
        const QJsonObject shown = session.waitForEvent(QStringLiteral("notificationShown"), 20000);
        QCOMPARE(dataOf(shown).value(QLatin1String("text")).toString(), QueuedMessage);
        QVERIFY(dataOf(shown).value(QLatin1String("delivered")).toBool());
        // It slides in to 20 px from the right and bottom edges of this screen's work area.
        const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint corner(workArea.right() - 20 - PopupSize.width(), workArea.bottom() - 20 - PopupSize.height());
        QTRY_COMPARE_WITH_TIMEOUT(popupWindows(client).value(0).topLeft(), corner, 5000);

        // A click on the box opens exactly that message in the web app. The
        // pop-up page binds its click once loaded; until then a click is lost.
        const QRect popup = popupWindows(client).value(0);
        QJsonObject opened;
        for (int attempt = 0; attempt < 10 && opened.isEmpty(); ++attempt) {
            // Each time a point of its own: a synchronous move to where the pointer already is never ends.
            XWindows::xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                     QString::number(popup.x() + 100 + 15 * attempt), QString::number(popup.center().y()),
                     QStringLiteral("click"), QStringLiteral("1")});
            opened = session.waitForEvent(QStringLiteral("gotoMessage"), 1000);
        }
        QVERIFY2(!opened.isEmpty(), "the click did not reach the web app");
        QCOMPARE(dataOf(opened).value(QLatin1String("id")).toString(), QueuedMessage);
        QTRY_VERIFY_WITH_TIMEOUT(popupWindows(client).isEmpty(), 5000);

        // A page of another site, opened in a new window, tries every call.
        const QString foreign =
            QStringLiteral("http://localhost:%1/foreign?key=foreignprobe01").arg(session.servicePort());
        const QJsonObject windowOpen =
            queueAction(session, {{"action", "windowOpen"}, {"url", foreign}, {"page", "/projects"}});
        QVERIFY2(dataOf(windowOpen).value(QLatin1String("ok")).toBool(),
                 qPrintable(QJsonDocument(windowOpen).toJson()));
        const QJsonObject done = session.waitForEvent(QStringLiteral("foreignProbeDone"), 60000);
        QVERIFY2(!done.isEmpty(), "the foreign page did not finish its probes");
        QVERIFY(dataOf(done).value(QLatin1String("origin")).toString().startsWith(QLatin1String("http://localhost:")));
        verifyNoBridgeScript(done);
        verifyForeignProbesGotNothing(session.events(), QStringLiteral("top"));
        if (QTest::currentTestFailed())
            return;

        // An embedded frame of another site inside the service's page.
        const QJsonObject navigate = queueAction(
            session, {{"action", "navigate"},
                      {"path", QString("/projects?frame=" + QString::fromUtf8(QUrl::toPercentEncoding(foreign)))},
                      {"page", "/projects"}});
        QVERIFY(dataOf(navigate).value(QLatin1String("ok")).toBool());
        const QJsonObject frameDone =
            session.waitForEvent(QStringLiteral("foreignProbeDone"), 60000, [](const QJsonObject &e) {
                return dataOf(e).value(QLatin1String("frame")).toString() == QLatin1String("iframe");
            });
        QVERIFY2(!frameDone.isEmpty(), "the embedded foreign page did not finish its probes");
        QCOMPARE(dataOf(frameDone).value(QLatin1String("transport")).toBool(), false);
        verifyNoBridgeScript(frameDone);
        verifyForeignProbesGotNothing(session.events(), QStringLiteral("iframe"));
        if (QTest::currentTestFailed())
            return;

        // The service page itself still reaches the client: its openUrl arrives.
        QVERIFY(!waitForBridge(session).isEmpty());
        const QString help = session.serviceUrl() + QLatin1String("/help/?from=service");
        const QJsonObject call = queueAction(
            session, {{"action", "call"}, {"object", "nativeAPI"}, {"method", "openUrl"}, {"args", QJsonArray{help}}});
        QVERIFY(dataOf(call).value(QLatin1String("ok")).toBool());
        QTRY_VERIFY_WITH_TIMEOUT(browserOpened(openedLog).contains(help), 10000);

        // Nothing the other site asked for happened.
        const QStringList browserLog = browserOpened(openedLog);
        QCOMPARE(browserLog, QStringList{help});
        QVERIFY(popupWindows(client).isEmpty());
    }

    // Do not disturb, switched on and off in the settings the running client
    // reads: the page still gets its message, but nothing pops up until it ends.
    void doNotDisturbHoldsPopupsBack()
    {
        TestEnvironment profile;
        E2eSession session(profile.root());
        QVERIFY(session.startService());
        QSettings settings(session.clientSettingsPath(), QSettings::IniFormat);
        const QString doNotDisturb = QStringLiteral("General-Settings/doNotDisturbUntil");
        settings.setValue(doNotDisturb, QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODateWithMs));
        settings.sync();

        QVERIFY(session.startClient());
        QVERIFY2(!waitForBridge(session).isEmpty(), "the page never got the client's objects");
        QProcess *client = session.client();
        // Messages keep arriving for longer than the rate limit, which counts
        // from the page's creation, so some of them pass it: none may pop up.
        QElapsedTimer arriving;
        arriving.start();
        do {
            session.resetEvents();
            session.post(QStringLiteral("/__test/queue-message"), QueuedMessage.toUtf8());
            const QJsonObject shown = session.waitForEvent(QStringLiteral("notificationShown"), 20000);
            QVERIFY(dataOf(shown).value(QLatin1String("delivered")).toBool());
            QVERIFY(popupWindows(client).isEmpty());
        } while (arriving.elapsed() <= WebScriptExtension::NotificationIntervalMs);
        // Nothing appears while the client had every chance to show the last
        // one, and the next message below is past the limit again.
        QVERIFY(!QTest::qWaitFor([&] { return !popupWindows(client).isEmpty(); },
                                 WebScriptExtension::NotificationIntervalMs + 500));

        settings.setValue(doNotDisturb, QString());
        settings.sync();
        session.resetEvents();
        session.post(QStringLiteral("/__test/queue-message"), QueuedMessage.toUtf8());
        QVERIFY(!session.waitForEvent(QStringLiteral("notificationShown"), 20000).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(popupWindows(client).size(), 1, 10000);
    }
};

KH_TEST_MAIN(TestNotifyEndToEnd)
#include "tst_notify_e2e.moc"
