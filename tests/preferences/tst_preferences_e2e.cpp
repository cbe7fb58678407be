#include "e2esession.h"
#include "settings/settings.h"
#include "testenvironment.h"

#include <QFile>
#include <QSettings>

namespace
{

// A main page stored for a private deployment that is now off.
const QString CustomMainPage = QStringLiteral("https://intranet.example/projects");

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

bool key(const QString &keys)
{
    return xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

// The visible window of the client with this exact title.
QString windowNamed(const E2eSession &session, const QString &title)
{
    QString found;
    xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--pid"), QString::number(const_cast<E2eSession &>(session).client()->processId()),
             QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')},
            &found);
    return found.section(QLatin1Char('\n'), 0, 0);
}

} // namespace

// The real client: Ctrl+, opens the preferences over the main window, and
// what the user applies there lands in the settings file on disk.
class TestPreferencesEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void ctrlCommaOpensThePreferencesAndApplyWrites()
    {
        TestEnvironment profile;
        E2eSession session(profile.root());
        session.setClientSetting(Keys::DefaultMainPage, CustomMainPage);
        QVERIFY(session.startService());
        QVERIFY(session.startClient());
        QVERIFY2(
            !session
                 .waitForEvent(
                     QStringLiteral("load"), 60000,
                     [](const QJsonObject &e) {
                         return e.value(QLatin1String("data")).toObject().value(QLatin1String("path")).toString() ==
                                QLatin1String("/projects");
                     })
                 .isEmpty(),
            "the home page did not load");

        QString windows;
        QVERIFY(xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                         QString::number(session.client()->processId())},
                        &windows));
        const QString mainWindow = windows.section(QLatin1Char('\n'), 0, 0);
        QVERIFY(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), mainWindow}));
        QVERIFY(key(QStringLiteral("ctrl+comma")));
        QTRY_VERIFY_WITH_TIMEOUT(!windowNamed(session, QStringLiteral("Preferences")).isEmpty(), 20000);
        const QString dialog = windowNamed(session, QStringLiteral("Preferences"));
        QVERIFY(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog}));

        // Keyboard only, as a user without a mouse: from the page list to
        // the first box of "General", tick it, then back round to Apply.
        const QString file = session.clientSettingsPath();
        auto stored = [&](const char *key) {
            QSettings settings(file, QSettings::IniFormat);
            return settings.value(QLatin1String(key));
        };
        QVERIFY(!stored("General-Settings/isQuitWhenClose").isValid());
        QVERIFY(key(QStringLiteral("Tab")));
        QVERIFY(key(QStringLiteral("space")));
        QVERIFY(key(QStringLiteral("shift+Tab")));
        QVERIFY(key(QStringLiteral("shift+Tab")));
        QVERIFY(key(QStringLiteral("space")));
        // Start at login is written after every changed setting; only the
        // box the user ticked went in besides it, and the stored main page
        // (shown as the built-in address while private deployment is off)
        // stays.
        QTRY_VERIFY_WITH_TIMEOUT(stored("General-Settings/isAutoStart").isValid(), 20000);
        QCOMPARE(stored("General-Settings/isAutoStart").toBool(), true);
        QCOMPARE(stored("General-Settings/isQuitWhenClose").toBool(), true);
        QVERIFY(!stored("Web-Proxy/UseProxyType").isValid());
        QVERIFY(!stored("Web-Proxy/Port").isValid());
        QVERIFY(!stored("OtherSettings/currentlang").isValid());
        QCOMPARE(stored("OtherSettings/defaultMainPage").toString(), CustomMainPage);
        // Apply keeps the dialog open.
        QVERIFY(!windowNamed(session, QStringLiteral("Preferences")).isEmpty());

        session.stopClient();
    }
};

KH_TEST_MAIN(TestPreferencesEndToEnd)
#include "tst_preferences_e2e.moc"
