/*
 * Tests PortalShortcuts, which binds hot keys through the desktop portal's D-Bus interface,
 * against StandInPortal on a private dbus-daemon. Each test opens fresh connections: one for the
 * portal, one for the client, and a third when presses are forged, so every party sends under its
 * own unique bus name. The helpers isWaylandSession and trigger are checked from data tables; the
 * bus tests check the session and bind requests the portal records, which activations reach the
 * client, re-binding, and the single warning when the portal or its interface is missing.
 */
#include "hotkeys/portalshortcuts.h"
#include "privatebus.h"
#include "standinportal.h"
#include "testenvironment.h"

#include <QDBusConnectionInterface>
#include <QSignalSpy>

using Shortcut = PortalShortcuts::Shortcut;

namespace
{

// Three shortcuts with distinct ids; rebindsOnChange copies the list and alters the preferred
// combination of entries 1 and 2, so their order matters.
const QList<Shortcut> ThreeShortcuts{
    {QStringLiteral("toggle-window"), QStringLiteral("Show or hide"), QKeySequence(QStringLiteral("Ctrl+Alt+Q"))},
    {QStringLiteral("quick-action"), QStringLiteral("Quick action"), QKeySequence(QStringLiteral("Ctrl+Alt+C"))},
    {QStringLiteral("screen-capture"), QStringLiteral("Capture"), QKeySequence(QStringLiteral("Ctrl+Alt+W"))},
};

} // namespace

// Hot keys through a stand-in for the desktop portal, on a bus of the test's
// own: the session and what is bound, what a press does, forged presses,
// re-binding, and a session without the portal.
class TestPortalShortcuts : public QObject
{
    Q_OBJECT

private:
    PrivateBus m_bus;
    int m_connections = 0;

    // Qt keeps bus connections by name, so a repeated name would reuse an open one; counting up
    // gives c1, c2 and so on, one new connection per call.
    QDBusConnection connection() { return m_bus.connect(QStringLiteral("c%1").arg(++m_connections)); }

private slots:
    // Every bus test needs the private daemon; a failure in initTestCase stops the run before they
    // time out one by one.
    void initTestCase() { QVERIFY2(m_bus.isRunning(), "dbus-daemon did not start"); }

    void waylandSession_data()
    {
        QTest::addColumn<QString>("sessionType");
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<bool>("wayland");
        QTest::newRow("X11") << QStringLiteral("x11") << QString() << false;
        QTest::newRow("Wayland") << QStringLiteral("wayland") << QStringLiteral("wayland-0") << true;
        QTest::newRow("XWayland under a Wayland login") << QStringLiteral("wayland") << QString() << true;
        QTest::newRow("a compositor without a login session") << QString() << QStringLiteral("w") << true;
        QTest::newRow("nothing known") << QString() << QString() << false;
    }
    // Per the rows, XDG_SESSION_TYPE equal to wayland or any WAYLAND_DISPLAY makes a Wayland
    // session, and with neither set the answer is false; the environment is built empty, so the
    // test process's own variables cannot interfere.
    void waylandSession()
    {
        QFETCH(QString, sessionType);
        QFETCH(QString, waylandDisplay);
        QFETCH(bool, wayland);
        QProcessEnvironment environment;
        if (!sessionType.isEmpty())
            environment.insert(QStringLiteral("XDG_SESSION_TYPE"), sessionType);
        if (!waylandDisplay.isEmpty())
            environment.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay);
        QCOMPARE(PortalShortcuts::isWaylandSession(environment), wayland);
    }

    void trigger_data()
    {
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<QString>("trigger");
        // Triggers use the portal's spelling: modifiers in capitals joined by plus, Meta named
        // LOGO, and the key lower-cased, so Q becomes q while F5 and 1 stay as they are; an empty
        // sequence gives an empty string.
        QTest::newRow("the default") << QStringLiteral("Ctrl+Alt+Q") << QStringLiteral("CTRL+ALT+q");
        QTest::newRow("shift and a function key") << QStringLiteral("Ctrl+Shift+F5") << QStringLiteral("CTRL+SHIFT+F5");
        QTest::newRow("the logo key") << QStringLiteral("Meta+Space") << QStringLiteral("LOGO+space");
        QTest::newRow("a digit") << QStringLiteral("Alt+1") << QStringLiteral("ALT+1");
        QTest::newRow("none") << QString() << QString();
    }
    void trigger()
    {
        QFETCH(QString, sequence);
        QFETCH(QString, trigger);
        QCOMPARE(PortalShortcuts::trigger(QKeySequence(sequence)), trigger);
    }

    // One session, the three shortcuts with their descriptions and preferred
    // triggers; a press of one reaches the client as its id.
    void bindsAndActivates()
    {
        StandInPortal portal(connection());
        QVERIFY(portal.start());
        QDBusConnection client = connection();
        PortalShortcuts shortcuts(client);
        QSignalSpy bound(&shortcuts, &PortalShortcuts::bound);
        QSignalSpy activated(&shortcuts, &PortalShortcuts::activated);
        shortcuts.bind(ThreeShortcuts);
        // bound fires once the session exists and the list was bound; the portal then has one
        // session and one bind request on record.
        QTRY_COMPARE(bound.size(), 1);
        QCOMPARE(portal.sessions().size(), 1);
        QCOMPARE(portal.binds().size(), 1);
        const QList<StandInPortal::Shortcut> sent = portal.binds().first();
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent.at(0).id, QStringLiteral("toggle-window"));
        QCOMPARE(sent.at(0).description, QStringLiteral("Show or hide"));
        // Ctrl+Alt+Q travels as its trigger text, the same as the first row of trigger_data.
        QCOMPARE(sent.at(0).preferredTrigger, QStringLiteral("CTRL+ALT+q"));
        QCOMPARE(sent.at(2).preferredTrigger, QStringLiteral("CTRL+ALT+w"));

        // Forged presses: from another bus name, to all and to the client
        // alone; for another session; for a shortcut never bound.
        QDBusConnection forger = connection();
        const QString session = portal.sessions().first();
        // Forged signals carry the forger's unique name, not the portal's; none of them may reach
        // activated, whether broadcast or addressed to the client alone.
        QVERIFY(forger.send(portalActivatedSignal(session, QStringLiteral("toggle-window"))));
        QVERIFY(forger.send(portalActivatedSignal(session, QStringLiteral("toggle-window"), client.baseService())));
        // Genuine presses for another session and for an id never bound must be ignored as well.
        portal.activate(QStringLiteral("toggle-window"), session + QStringLiteral("_other"));
        portal.activate(QStringLiteral("no-such-shortcut"));
        // A blocking call on the forger's connection returns after the bus has handled everything
        // the forger sent before it, so the forged signals are on their way before the genuine
        // press.
        QVERIFY(forger.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop")));
        portal.activate(QStringLiteral("quick-action"));
        // Of all the presses sent, only the genuine quick-action press may arrive, carrying its
        // id.
        QTRY_COMPARE(activated.size(), 1);
        QCOMPARE(activated.first().first().toString(), QStringLiteral("quick-action"));
        // A second round trip, now on the client's connection, followed by processEvents lets any
        // late signal be delivered before the count is checked again.
        QVERIFY(client.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop")));
        QCoreApplication::processEvents();
        QCOMPARE(activated.size(), 1);
    }

    // Changed combinations are bound again in the same session; the same
    // ones are not asked for twice.
    void rebindsOnChange()
    {
        StandInPortal portal(connection());
        QVERIFY(portal.start());
        PortalShortcuts shortcuts(connection());
        QSignalSpy bound(&shortcuts, &PortalShortcuts::bound);
        // The first bind starts a session; the second arrives while that is still being made and
        // replaces the list, so the first bind request already carries Ctrl+Alt+K.
        shortcuts.bind(ThreeShortcuts);
        // A change while the session is being made: the newest list is bound.
        QList<Shortcut> changed = ThreeShortcuts;
        changed[1].preferred = QKeySequence(QStringLiteral("Ctrl+Alt+K"));
        shortcuts.bind(changed);
        QTRY_COMPARE(bound.size(), 1);
        // An unchanged list asks for nothing, so bound stays at 1 until the real change two lines
        // below makes the second request, in the same session.
        shortcuts.bind(changed);
        changed[2].preferred = QKeySequence(QStringLiteral("Ctrl+Alt+P"));
        shortcuts.bind(changed);
        QTRY_COMPARE(bound.size(), 2);
        QCOMPARE(portal.sessions().size(), 1);
        QCOMPARE(portal.binds().size(), 2);
        QCOMPARE(portal.binds().at(0).at(1).preferredTrigger, QStringLiteral("CTRL+ALT+k"));
        QCOMPARE(portal.binds().at(1).at(2).preferredTrigger, QStringLiteral("CTRL+ALT+p"));
    }

    // No portal, or one without this interface: unavailable (never bound),
    // said once.
    void unavailableWithoutThePortal_data()
    {
        QTest::addColumn<bool>("portalRuns");
        QTest::newRow("no portal") << false;
        QTest::newRow("a portal without global shortcuts") << true;
    }
    void unavailableWithoutThePortal()
    {
        QFETCH(bool, portalRuns);
        StandInPortal portal(connection(), false);
        // In the no-portal row the portal is never started, so nothing answers at the portal's
        // name on the bus.
        if (portalRuns)
            QVERIFY(portal.start());
        PortalShortcuts shortcuts(connection());
        QSignalSpy unavailable(&shortcuts, &PortalShortcuts::unavailable);
        QSignalSpy bound(&shortcuts, &PortalShortcuts::bound);
        // ignoreMessage also fails the test if the warning is never printed.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Global hot keys are unavailable")));
        shortcuts.bind(ThreeShortcuts);
        QTRY_COMPARE(unavailable.size(), 1);
        QVERIFY(shortcuts.isUnavailable());
        // Besides the object's own state, a process-wide flag is set that can be read without an
        // instance.
        QVERIFY(PortalShortcuts::unavailableInThisProcess());
        // A second bind after the failure must neither warn nor signal again; processEvents gives
        // it the chance before the count is checked.
        shortcuts.bind(ThreeShortcuts);
        QCoreApplication::processEvents();
        QCOMPARE(unavailable.size(), 1);
        QVERIFY(bound.isEmpty());
        QVERIFY(!shortcuts.isBound());
    }
};

KH_TEST_MAIN(TestPortalShortcuts)
#include "tst_portalshortcuts.moc"
