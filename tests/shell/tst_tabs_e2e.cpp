/*
 * Drives the real client end to end, in browser mode, through keystrokes sent to its window. It
 * starts the service, then writes a settings file that turns browser mode on, then starts the
 * client. It waits for the home page to load and finds the client's visible window with xdotool.
 * It sends Ctrl+T, then Alt+D with a typed address and Return, and checks each step only through
 * the load events the session has recorded. The order is required: settings before the client
 * starts, and a quiet wait before the baseline count.
 */
#include "e2esession.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>

namespace {

// A load matches only when its data's "path" is exactly this string and "top" is true, so loads
// inside frames never count, and "/projects/" does not match "/projects".
bool isLoadOf(const QJsonObject &event, const QString &path)
{
    const QJsonObject data = event.value(QLatin1String("data")).toObject();
    return data.value(QLatin1String("path")).toString() == path && data.value(QLatin1String("top")).toBool();
}

// Counts every matching load the session has recorded so far, so the number only grows; callers
// compare it against a baseline taken earlier.
int loadsOf(const E2eSession &session, const QString &path)
{
    int count = 0;
    for (const QJsonValue &value : session.events()) {
        const QJsonObject event = value.toObject();
        if (event.value(QLatin1String("type")).toString() == QLatin1String("load") && isLoadOf(event, path))
            ++count;
    }
    return count;
}

// Runs xdotool and waits up to 10 seconds; success needs a finished process, a normal exit and
// exit code 0. Output is read and trimmed even when the call failed.
bool xdotool(const QStringList &arguments, QString *output = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    const bool ok =
        process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return ok;
}

} // namespace

// The real client in browser mode: a user's keys open tabs and addresses.
class TestTabsEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void browserModeOpensTabsFromTheKeyboard()
    {
        TestEnvironment profile;
        E2eSession session(profile.root());
        QVERIFY(session.startService());
        // The settings file must exist before startClient, so that the client reads browser mode
        // when it starts.
        const QString config = profile.home() + QLatin1String("/.config/kestrelhub");
        QVERIFY(QDir().mkpath(config));
        QFile settings(config + QLatin1String("/kestrelhub.conf"));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[General-Settings]\nisCheckBrowser=true\n");
        settings.close();
        QVERIFY(session.startClient());

        const QString home = QStringLiteral("/projects");
        QVERIFY2(
            !session
                 .waitForEvent(QStringLiteral("load"), 60000, [&](const QJsonObject &e) { return isLoadOf(e, home); })
                 .isEmpty(),
            "the home page did not load");
        QString windows;
        // The search may list several windows, one id per line; only the first line is used below.
        QVERIFY(xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                         QString::number(session.client()->processId())},
                        &windows));
        const QString window = windows.section(QLatin1Char('\n'), 0, 0);
        // Start-up may load the home page twice; count from a quiet moment.
        QTest::qWait(1500);
        // Baseline of home loads; Ctrl+T must add exactly one more.
        const int homeLoads = loadsOf(session, home);

        // With --sync, xdotool waits until the window really has focus, so the keys that follow
        // reach the client; --clearmodifiers releases any held modifier first.
        QVERIFY(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+t")}));
        QTRY_COMPARE_WITH_TIMEOUT(loadsOf(session, home), homeLoads + 1, 30000);

        // The toolbar's address field: Alt+D, an address, Return.
        const QString help = session.serviceUrl() + QLatin1String("/help/");
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("alt+d")}));
        // Types the full address with 20 ms between keystrokes; the load event reports only its
        // path, which is why "/help/" is checked below.
        QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), help}));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        QVERIFY2(!session
                      .waitForEvent(QStringLiteral("load"), 30000,
                                    [](const QJsonObject &e) { return isLoadOf(e, QStringLiteral("/help/")); })
                      .isEmpty(),
                 "the typed address did not load");

        session.stopClient();
        // A clean shutdown is part of the check: the client must exit with code 0.
        QCOMPARE(session.client()->exitCode(), 0);
    }
};

KH_TEST_MAIN(TestTabsEndToEnd)
#include "tst_tabs_e2e.moc"
