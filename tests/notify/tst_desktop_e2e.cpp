#include "e2esession.h"
#include "privatebus.h"
#include "settings/settings.h"
#include "standinnotifications.h"
#include "standinportal.h"
#include "standintraywatcher.h"
#include "testenvironment.h"
#include "xwindows.h"

#include <QDir>
#include <QFileInfo>

namespace
{

// The wait starts right after startClient, so it also covers the client's start-up.
constexpr int PageTimeoutMs = 60000;
// popupShown recognises the built-in pop-up only by this exact window size; any visible client
// window of this size would count as well.
constexpr QSize PopupSize(372, 82);
// The title puts a sender before the colon and markup after it. The tests expect the service to
// get the rest as the summary, with the tags kept as text, and a body naming Alice. The whole
// string comes back unchanged as the id of the gotoMessage event.
const QString Message = QStringLiteral("{\"icon\": \"\", \"title\": \"Alice:<b>Review</b> done\", \"content\": \"\","
                                       " \"id\": \"m-7\"}");

// Gives an empty object when the event has no data member or it is not an object, so the
// predicates below then return false.
QJsonObject dataOf(const QJsonObject &event)
{
    return event.value(QLatin1String("data")).toObject();
}

bool isBridgeReady(const QJsonObject &event)
{
    return dataOf(event).value(QLatin1String("ready")).toBool();
}

bool popupShown(QProcess *client)
{
    // Looks only at visible windows belonging to the client's process id, and is true once any of
    // them has the pop-up size.
    const QList<XWindows::Window> windows = XWindows::visibleWindows(client->processId());
    return std::any_of(windows.cbegin(), windows.cend(),
                       [](const XWindows::Window &window) { return window.geometry.size() == PopupSize; });
}

// A page's first notification may come no sooner than the rate limit after
// the page was made: until it shows, the message is queued again.
bool deliverMessage(const E2eSession &session, const std::function<bool()> &shown)
{
    // Up to four posts with 5 seconds of waiting each, about 20 seconds in all. A late success may
    // leave more than one message queued, and callers read only the first service call.
    for (int attempt = 0; attempt < 4; ++attempt) {
        session.post(QStringLiteral("/__test/queue-message"), Message.toUtf8());
        if (QTest::qWaitFor(shown, 5000))
            return true;
    }
    return false;
}

// A compositor without a screen, for the client's native Wayland runs.
class HeadlessWeston
{
public:
    // Creates the runtime folder, limits it to its owner as expected of XDG_RUNTIME_DIR, and
    // starts weston with that folder in its environment so its socket lands there. weston's errors
    // go to the test's own stderr, and the start is not awaited here; waitUntilListening does
    // that.
    explicit HeadlessWeston(const QString &runtimeFolder) : m_runtime(runtimeFolder)
    {
        QDir().mkpath(m_runtime);
        QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        m_weston.setProcessEnvironment(environment);
        m_weston.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_weston.start(QStringLiteral("weston"),
                       {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--socket=") + SocketName,
                        QStringLiteral("--idle-time=0"), QStringLiteral("--width=1280"),
                        QStringLiteral("--height=800")});
    }
    // Asks weston to end and kills it only if it has not finished within 5 seconds, so no
    // compositor outlives the test.
    ~HeadlessWeston()
    {
        m_weston.terminate();
        if (!m_weston.waitForFinished(5000))
            m_weston.kill();
    }
    // True only once the process has started within 5 seconds and its socket file exists in the
    // runtime folder within 20 seconds.
    bool waitUntilListening()
    {
        return m_weston.waitForStarted(5000) &&
               QTest::qWaitFor([this] { return QFileInfo::exists(m_runtime + QLatin1Char('/') + SocketName); }, 20000);
    }

    // Passed to weston as its socket name and to the client as WAYLAND_DISPLAY, so both meet on
    // the same socket in the shared runtime folder.
    static constexpr char SocketName[] = "kh-test-wayland";

private:
    QString m_runtime;
    QProcess m_weston;
};

} // namespace

// The real client with stand-ins for the desktop's notification service, its
// portal and its tray on a bus of the test's own: on X11 the built-in pop-up
// stays the default; on native Wayland (a headless compositor, no setting of
// the client's own) messages go to the desktop's notification service, its
// click opens the message in the page, and a portal hot key hides and shows
// the window.
class TestDesktopEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    // By default the client must keep its own pop-up; only the desktop setting routes messages to
    // the service.
    void x11KeepsPopupsUnlessChosen_data()
    {
        QTest::addColumn<bool>("desktopChosen");
        QTest::newRow("by default") << false;
        QTest::newRow("desktop notifications chosen") << true;
    }
    void x11KeepsPopupsUnlessChosen()
    {
        QFETCH(bool, desktopChosen);
        PrivateBus bus;
        QVERIFY(bus.isRunning());
        StandInNotifications service(bus.connect(QStringLiteral("service")));
        QVERIFY(service.start());

        TestEnvironment profile;
        E2eSession session(profile.root());
        QVERIFY(session.startService());
        // Set before startClient, so the client joins the private bus rather than the real session
        // bus.
        session.setClientVariable(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        if (desktopChosen)
            session.setClientSetting(Keys::ShowMessagesAs, QStringLiteral("desktop"));
        QVERIFY(session.startClient());
        QVERIFY2(!session.waitForEvent(QStringLiteral("bridge"), PageTimeoutMs, isBridgeReady).isEmpty(),
                 "the home page did not load");

        if (!desktopChosen) {
            QVERIFY2(deliverMessage(session, [&] { return popupShown(session.client()); }), "no pop-up showed");
            QVERIFY(service.calls().isEmpty());
            session.stopClient();
            return;
        }
        QVERIFY2(deliverMessage(session, [&] { return !service.calls().isEmpty(); }),
                 "the notification service got nothing");
        const StandInNotifications::Call call = service.calls().first();
        QCOMPARE(call.summary, QStringLiteral("<b>Review</b> done"));
        QCOMPARE(call.body, QStringLiteral("The message from Alice"));
        // With desktop chosen, the built-in pop-up must not show as well.
        QVERIFY(!popupShown(session.client()));

        // Clears the events seen so far, so the wait below only matches a gotoMessage that follows
        // the click.
        session.resetEvents();
        service.invokeAction(call.id, QStringLiteral("default"));
        const QJsonObject opened = session.waitForEvent(QStringLiteral("gotoMessage"), 20000);
        QVERIFY2(!opened.isEmpty(), "the click did not reach the page");
        QCOMPARE(dataOf(opened).value(QLatin1String("id")).toString(), Message);
        session.stopClient();
    }

    void nativeWayland()
    {
        // Skipped rather than failed where weston is missing.
        if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty())
            QSKIP("weston is not installed (scripts/setup installs it)");
        PrivateBus bus;
        QVERIFY(bus.isRunning());
        StandInNotifications service(bus.connect(QStringLiteral("service")));
        QVERIFY(service.start());
        StandInPortal portal(bus.connect(QStringLiteral("portal")));
        QVERIFY(portal.start());
        StandInTrayWatcher tray(bus.connect(QStringLiteral("tray")));
        QVERIFY(tray.start());

        TestEnvironment profile;
        E2eSession session(profile.root());
        QVERIFY(session.startService());
        // weston runs in the runtime folder the session gives the client, so the client finds its
        // socket there.
        const QString runtime = session.clientEnvironment().value(QStringLiteral("XDG_RUNTIME_DIR"));
        HeadlessWeston weston(runtime);
        QVERIFY2(weston.waitUntilListening(), "weston did not start");
        session.setClientVariable(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        // Forces the native Wayland platform; with no message setting written, the client's
        // Wayland default must pick the desktop service.
        session.setClientVariable(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        session.setClientVariable(QStringLiteral("WAYLAND_DISPLAY"), QLatin1String(HeadlessWeston::SocketName));
        QVERIFY(session.startClient());
        QVERIFY2(!session.waitForEvent(QStringLiteral("bridge"), PageTimeoutMs, isBridgeReady).isEmpty(),
                 "the home page did not load");

        QVERIFY2(deliverMessage(session, [&] { return !service.calls().isEmpty(); }),
                 "the notification service got nothing");
        const StandInNotifications::Call call = service.calls().first();
        // The desktop-entry hint ties the notification to the application's desktop file.
        QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("kestrelhub"));
        session.resetEvents();
        service.invokeAction(call.id, QStringLiteral("default"));
        const QJsonObject opened = session.waitForEvent(QStringLiteral("gotoMessage"), 20000);
        QVERIFY2(!opened.isEmpty(), "the click did not reach the page");
        QCOMPARE(dataOf(opened).value(QLatin1String("id")).toString(), Message);

        // The hot keys are bound a few seconds after start.
        QTRY_VERIFY_WITH_TIMEOUT(!portal.binds().isEmpty(), 30000);
        QCOMPARE(portal.binds().first().size(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(!tray.items().isEmpty(), 10000);
        session.resetEvents();
        portal.activate(QStringLiteral("toggle-window"));
        // Builds an event predicate for a given visibility state. Each hot key activation must
        // flip it, first to hidden, then back to visible.
        const auto visibility = [](const QString &state) {
            return [state](const QJsonObject &event) {
                return dataOf(event).value(QLatin1String("state")).toString() == state;
            };
        };
        QVERIFY2(
            !session.waitForEvent(QStringLiteral("visibility"), 20000, visibility(QStringLiteral("hidden"))).isEmpty(),
            "the window did not hide");
        portal.activate(QStringLiteral("toggle-window"));
        QVERIFY2(
            !session.waitForEvent(QStringLiteral("visibility"), 20000, visibility(QStringLiteral("visible"))).isEmpty(),
            "the window did not come back");
        // Hiding and showing must leave the client process running.
        QCOMPARE(session.client()->state(), QProcess::Running);
        session.stopClient();
    }
};

KH_TEST_MAIN(TestDesktopEndToEnd)
#include "tst_desktop_e2e.moc"
