/*
 * Runs the client binary end to end in an isolated profile and checks its command-line actions.
 * Each test starts the local service and a client through E2eSession and watches the effects from
 * outside. It reads the do-not-disturb end time from the client's settings file, looks for the
 * quick-action window by its width among the client's visible windows, and checks the exit code of
 * a second start that hands an action to the running client. The malformed case runs the binary
 * directly and expects exit code 2 with the option named on stderr.
 */
#include "e2esession.h"
#include "settings/settings.h"
#include "testenvironment.h"
#include "xwindows.h"

#include <QSettings>

namespace
{

// Allows a full minute for the home page to load.
constexpr int PageTimeoutMs = 60000;

bool isBridgeReady(const QJsonObject &event)
{
    // A bridge event counts as ready only when data.ready is true; missing members read as false.
    return event.value(QLatin1String("data")).toObject().value(QLatin1String("ready")).toBool();
}

// The quick-action window: frameless and 620 wide.
bool quickActionShown(QProcess *client)
{
    // The window is recognised only by a width of 620 among the client's visible windows.
    const QList<XWindows::Window> windows = XWindows::visibleWindows(client->processId());
    return std::any_of(windows.cbegin(), windows.cend(),
                       [](const XWindows::Window &window) { return window.geometry.width() == 620; });
}

QDateTime quietUntil(const E2eSession &session)
{
    QSettings settings(session.clientSettingsPath(), QSettings::IniFormat);
    settings.beginGroup(QLatin1String(Keys::DoNotDisturbUntil.group));
    // An absent or unparsable value gives an invalid QDateTime, which the tests read as quiet mode
    // being off.
    return QDateTime::fromString(settings.value(QLatin1String(Keys::DoNotDisturbUntil.key)).toString(),
                                 Qt::ISODateWithMs);
}

int secondStart(E2eSession &session, const QString &argument)
{
    std::unique_ptr<QProcess> second(session.startSecondClient({argument}));
    // -1 stands for a second start that hung past 30 seconds or crashed, so it can never pass a
    // comparison with 0.
    if (!second->waitForFinished(30000) || second->exitStatus() != QProcess::NormalExit)
        return -1;
    return second->exitCode();
}

} // namespace

// The command-line actions given to the real binary: with no client running
// it starts and acts; with one running, a second start hands the action over
// and ends at once.
class TestActionsEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void startsAndActs()
    {
        TestEnvironment profile;
        E2eSession session(profile.root());
        QVERIFY(session.startService());
        const QDateTime started = QDateTime::currentDateTimeUtc();
        QVERIFY(session.startClient({QStringLiteral("--do-not-disturb=1h")}));
        QVERIFY2(!session.waitForEvent(QStringLiteral("bridge"), PageTimeoutMs, isBridgeReady).isEmpty(),
                 "the home page did not load");
        // QTRY_ retries because the client writes the setting some time after it starts.
        QTRY_VERIFY(quietUntil(session).isValid());
        // The stored end should be one hour after the start; 120 seconds of slack covers the time
        // between recording started and the client acting.
        QVERIFY(qAbs(quietUntil(session).secsTo(started.addSecs(3600))) < 120);

        // The same action twice toggles the window: the first start shows it and the second hides
        // it.
        QCOMPARE(secondStart(session, QStringLiteral("--quick-action")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(quickActionShown(session.client()), 20000);
        QCOMPARE(secondStart(session, QStringLiteral("--quick-action")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!quickActionShown(session.client()), 20000);

        QCOMPARE(secondStart(session, QStringLiteral("--do-not-disturb=off")), 0);
        QTRY_VERIFY(!quietUntil(session).isValid());
        // The client must still be running after every handed-over action.
        QCOMPARE(session.client()->state(), QProcess::Running);
        session.stopClient();
    }

    void quickActionStartsTheClient()
    {
        TestEnvironment profile;
        E2eSession session(profile.root());
        QVERIFY(session.startService());
        QVERIFY(session.startClient({QStringLiteral("--quick-action")}));
        QTRY_VERIFY_WITH_TIMEOUT(quickActionShown(session.client()), PageTimeoutMs);
        // A client started with an action still loads its home page as usual.
        QVERIFY2(!session.waitForEvent(QStringLiteral("bridge"), PageTimeoutMs, isBridgeReady).isEmpty(),
                 "the home page did not load");
        session.stopClient();
    }

    // A malformed action starts nothing and reaches no running client.
    void malformedActionIsRefused()
    {
        TestEnvironment profile;
        QProcess process;
        process.setProcessEnvironment(TestEnvironment::isolatedEnvironment(profile.root()));
        process.start(QStringLiteral(KH_CLIENT_BINARY), {QStringLiteral("--do-not-disturb=forever")});
        QVERIFY(process.waitForFinished(30000));
        // 2 is the code expected for a refused argument, and stderr must name the offending
        // option.
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().contains("--do-not-disturb"));
    }
};

KH_TEST_MAIN(TestActionsEndToEnd)
#include "tst_actions_e2e.moc"
