#include "e2esession.h"
#include "settings/settings.h"
#include "standintray.h"
#include "testenvironment.h"
#include "xwindows.h"

#include <QGuiApplication>
#include <QScreen>

namespace
{

// A project whose id would end a naively quoted script.
const QString OddId = QStringLiteral("q'\"\\\n</script>)//");
const QString MobileId = QStringLiteral("5f1c0a7e2b9d4c3a1e000003");

QJsonObject dataOf(const QJsonObject &event)
{
    return event.value(QLatin1String("data")).toObject();
}

// The client's visible top-level windows.
QList<XWindows::Window> visibleWindows(QProcess *client)
{
    return XWindows::visibleWindows(client->processId());
}

bool mainWindowShown(QProcess *client)
{
    for (const XWindows::Window &window : visibleWindows(client)) {
        if (window.title.contains(QLatin1String("Kestrelhub")) && window.geometry.width() > 620)
            return true;
    }
    return false;
}

// The quick-action window: frameless and 620 wide.
QRect quickActionWindow(QProcess *client)
{
    for (const XWindows::Window &window : visibleWindows(client)) {
        if (window.geometry.width() == 620)
            return window.geometry;
    }
    return QRect();
}

void keys(const QString &combination)
{
    XWindows::xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), combination});
}

// Clicks into the search field along the window's top (the window opens
// with the list focused, which takes no typing).
void clickSearchField(const QRect &window)
{
    const QPoint field = window.topLeft() + QPoint(window.width() / 2, 40);
    // No --sync: it waits for a move that never comes when the pointer is already there.
    XWindows::xdotool({QStringLiteral("mousemove"), QString::number(field.x()), QString::number(field.y()),
                       QStringLiteral("click"), QStringLiteral("1")});
}

// Hot keys are registered a few seconds after start: press until the
// expected state shows (each press toggles, so wait for it in between).
bool pressUntil(const QString &combination, const std::function<bool()> &reached, int attempts = 15)
{
    for (int i = 0; i < attempts; ++i) {
        keys(combination);
        if (QTest::qWaitFor(reached, 2000))
            return true;
    }
    return false;
}

} // namespace

// The real client against the stand-in service, driven only through the
// desktop's keyboard: the hot keys hide and show the main window and open
// the quick-action window, whose choice reaches the web app.
class TestQuickActionEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void hotKeysAndQuickActionReachTheWebApp()
    {
        TestEnvironment profile;
        E2eSession session(profile.root());
        session.setClientSetting(Keys::EnableQuickAction, true);
        QVERIFY(session.startService());
        const QJsonObject body{
            {QStringLiteral("mode"), QStringLiteral("custom")},
            {QStringLiteral("body"),
             QString::fromUtf8(QJsonDocument(QJsonArray{
                                                 QJsonObject{{QStringLiteral("_id"), MobileId},
                                                             {QStringLiteral("name"), QStringLiteral("Mobile App")}},
                                                 QJsonObject{{QStringLiteral("_id"), OddId},
                                                             {QStringLiteral("name"), QStringLiteral("Odd One")}},
                                             })
                                   .toJson(QJsonDocument::Compact))},
        };
        int status = 0;
        session.post(QStringLiteral("/__test/projects"), QJsonDocument(body).toJson(), &status);
        QCOMPARE(status, 200);

        QVERIFY(session.startClient());
        QVERIFY(!session
                     .waitForEvent(
                         QStringLiteral("bridge"), 60000,
                         [](const QJsonObject &event) { return dataOf(event).value(QLatin1String("ready")).toBool(); })
                     .isEmpty());
        QProcess *client = session.client();
        QTRY_VERIFY_WITH_TIMEOUT(mainWindowShown(client), 10000);

        // Ctrl+Alt+Q (on by default) hides the main window to the tray and
        // brings it back. (Without a tray it would only minimise it.)
        StandInTray tray;
        QVERIFY(tray.isRunning());
        QVERIFY2(pressUntil(QStringLiteral("ctrl+alt+q"), [client] { return !mainWindowShown(client); }),
                 "Ctrl+Alt+Q never hid the main window");
        QVERIFY2(pressUntil(
                     QStringLiteral("ctrl+alt+q"), [client] { return mainWindowShown(client); }, 2),
                 "Ctrl+Alt+Q did not bring the main window back");

        // Signing in makes the client fetch the list with the session cookies.
        session.post(QStringLiteral("/__test/queue-action"),
                     QJsonDocument(QJsonObject{{QStringLiteral("action"), QStringLiteral("login")},
                                               {QStringLiteral("username"), QStringLiteral("ada")},
                                               {QStringLiteral("password"), QStringLiteral("pw")},
                                               {QStringLiteral("email"), QStringLiteral("ada@example.com")}})
                         .toJson());
        const QJsonObject fetched =
            session.waitForEvent(QStringLiteral("request"), 60000, [](const QJsonObject &event) {
                const QJsonObject request = dataOf(event);
                return request.value(QLatin1String("path")).toString() == QLatin1String("/api/projects") &&
                       !request.value(QLatin1String("userAgent")).toString().contains(QLatin1String("Chrome")) &&
                       request.value(QLatin1String("cookie"))
                           .toString()
                           .contains(QLatin1String("KESTRELHUB_SESSIONID="));
            });
        QVERIFY2(!fetched.isEmpty(), "the client never asked for the project list with the session");

        // Ctrl+Alt+C opens the quick-action window in the middle of the screen.
        QVERIFY2(pressUntil(QStringLiteral("ctrl+alt+c"), [client] { return quickActionWindow(client).isValid(); }),
                 "Ctrl+Alt+C never opened the quick-action window");
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect opened = quickActionWindow(client);
        QCOMPARE(opened.topLeft(), QPoint((screen.width() - 620) / 2, (screen.height() - 480) / 2));

        // A name typed into the field, Down to the list and Return there
        // enter that project, and the main window is in front.
        session.resetEvents();
        clickSearchField(opened);
        XWindows::xdotool(
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), QStringLiteral("mobile")});
        QTRY_COMPARE_WITH_TIMEOUT(quickActionWindow(client).height(), 80 + 50, 10000);
        keys(QStringLiteral("Down"));
        keys(QStringLiteral("Return"));
        const QJsonObject entered = session.waitForEvent(QStringLiteral("enterProject"), 20000);
        QCOMPARE(dataOf(entered).value(QLatin1String("id")).toString(), MobileId);
        QTRY_VERIFY_WITH_TIMEOUT(!quickActionWindow(client).isValid(), 10000);
        QVERIFY(mainWindowShown(client));

        // Alt+1 runs the one row left; an id full of quotes arrives unchanged.
        QVERIFY(pressUntil(
            QStringLiteral("ctrl+alt+c"), [client] { return quickActionWindow(client).isValid(); }, 2));
        session.resetEvents();
        clickSearchField(quickActionWindow(client));
        XWindows::xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50"),
                           QStringLiteral("BackSpace"), QStringLiteral("BackSpace"), QStringLiteral("BackSpace"),
                           QStringLiteral("BackSpace"), QStringLiteral("BackSpace"), QStringLiteral("BackSpace")});
        QTRY_COMPARE_WITH_TIMEOUT(quickActionWindow(client).height(), 480, 10000); // every row again
        XWindows::xdotool(
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), QStringLiteral("odd")});
        QTRY_COMPARE_WITH_TIMEOUT(quickActionWindow(client).height(), 80 + 50, 10000);
        keys(QStringLiteral("alt+1"));
        const QJsonObject odd = session.waitForEvent(QStringLiteral("enterProject"), 20000);
        QCOMPARE(dataOf(odd).value(QLatin1String("id")).toString(), OddId);
        QCOMPARE(dataOf(odd).value(QLatin1String("args")).toArray().size(), 1);
    }
};

KH_TEST_MAIN(TestQuickActionEndToEnd)
#include "tst_quickaction_e2e.moc"
