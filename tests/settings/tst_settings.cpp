/*
 * Checks the settings layer against a cleared store. It covers the defaults a fresh profile reads,
 * values written and read back, how hand-written values of the wrong type convert, the
 * download-folder fallback, the built-in configuration, endpoint addresses overridden through
 * environment variables, and the desktop autostart entry. init wipes the store before every test,
 * so no test depends on another test's writes. prepareEnvironment sets the endpoint variables that
 * the address tests read.
 */
#include "settings/autostart.h"
#include "settings/endpoints.h"
#include "settings/settings.h"
#include "testenvironment.h"

#include <QSettings>
#include <QSize>
#include <QStandardPaths>

class TestSettings : public QObject
{
    Q_OBJECT

public:
    // Overridden addresses, one with a trailing slash.
    static void prepareEnvironment(TestEnvironment &environment)
    {
        // The service variable ends in a slash; environmentOverridesAddresses shows it read back
        // without one, so joined paths get a single slash.
        environment.setVariable(Endpoints::ServiceUrlVariable, QStringLiteral("http://127.0.0.1:8123/"));
        environment.setVariable(Endpoints::ContentUrlVariable, QStringLiteral("http://127.0.0.1:8123/content"));
    }

private slots:
    void init()
    {
        // Opening the store by its organisation and application names and clearing it gives every
        // test a fresh profile; the temporary object is destroyed, and so written, at the end of
        // the statement.
        QSettings(QStringLiteral("kestrelhub"), QStringLiteral("kestrelhub")).clear();
    }

    void freshProfileReadsDefaults()
    {
        QCOMPARE(readBool(Keys::IsNotification), true);
        QCOMPARE(readBool(Keys::IsNotificationSound), false);
        QCOMPARE(readBool(Keys::EnableOpenSoftware), true);
        QCOMPARE(readBool(Keys::EnableQuickAction), false);
        QCOMPARE(readBool(Keys::EnableScreenShortcut), false);
        QCOMPARE(readBool(Keys::MenuBarIsShown), true);
        QCOMPARE(readSetting(Keys::WebPageZoomSize).toDouble(), 1.0);
        QCOMPARE(readInt(Keys::UseProxyType), 2);
        QCOMPARE(readInt(Keys::ProxyPort), 80);
        QCOMPARE(readSetting(Keys::DownloadManagerSize).toSize(), QSize(560, 370));
        QCOMPARE(updatePolicy(), 2);
        QVERIFY(isSingleViewMode());
        QVERIFY(!isPrivateDeployment());
        QCOMPARE(openSoftwareKeySequence(), QKeySequence(QStringLiteral("Ctrl+Alt+Q")));
        QCOMPARE(quickActionKeySequence(), QKeySequence(QStringLiteral("Ctrl+Alt+C")));
        QCOMPARE(screenCaptureKeySequence(), QKeySequence(QStringLiteral("Ctrl+Alt+W")));
        QCOMPARE(defaultDownloadPath(), QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
        // Autostart has no stored default, so hasSetting stays false until a value is written.
        QVERIFY(!hasSetting(Keys::IsAutoStart));
        // Without private deployment, the home page is the service address plus the projects path.
        QCOMPARE(homePageUrl(), Endpoints::serviceUrl() + QStringLiteral("/projects"));
    }

    void valuesRoundTripThroughTheStore()
    {
        writeSetting(Keys::IsCheckTabs, true);
        // Enabling tabs alone ends single-view mode; with tabs switched back off, the browser
        // option ends it too.
        QVERIFY(!isSingleViewMode());
        writeSetting(Keys::IsCheckTabs, false);
        writeSetting(Keys::IsCheckBrowser, true);
        QVERIFY(isBrowserEnabled());
        QVERIFY(!isSingleViewMode());

        writeSetting(Keys::IsEnablePrivateDeployment, true);
        // With private deployment on but no main page stored, the home page still falls back to
        // the service address; a stored main page wins only while the option is on.
        QCOMPARE(homePageUrl(), Endpoints::serviceUrl() + QStringLiteral("/projects"));
        writeSetting(Keys::DefaultMainPage, QStringLiteral("https://private.example/projects"));
        QCOMPARE(homePageUrl(), QStringLiteral("https://private.example/projects"));
        writeSetting(Keys::IsEnablePrivateDeployment, false);
        QCOMPARE(homePageUrl(), Endpoints::serviceUrl() + QStringLiteral("/projects"));

        saveWebPageZoomSize(1.3);
        // The zoom is stored under the general group's webPageZoomSize key and read back here with
        // 1.0 as the default.
        QCOMPARE(readGeneralSetting(QStringLiteral("webPageZoomSize"), 1.0).toDouble(), 1.3);
    }

    // A hand-edited or damaged settings file reads converted values or the
    // defaults, and never crashes.
    void wrongTypesConvertOrFallBack()
    {
        {
            // Written through a raw store in its own scope, so the values reach the store when it
            // is destroyed, before the reads below.
            QSettings raw(QStringLiteral("kestrelhub"), QStringLiteral("kestrelhub"));
            raw.setValue(QStringLiteral("Web-Proxy/Port"), QStringLiteral("abc"));
            raw.setValue(QStringLiteral("Web-Proxy/UseProxyType"), QStringLiteral("3"));
            raw.setValue(QStringLiteral("General-Settings/isNotification"), QStringLiteral("false"));
            raw.setValue(QStringLiteral("downloadmanagersetting/size"), QStringLiteral("wide"));
        }
        // 'abc' converts to 0, the string '3' to 3 and 'false' to false, while 'wide' gives an
        // invalid size rather than the 560 by 370 default.
        QCOMPARE(readInt(Keys::ProxyPort), 0);
        QCOMPARE(readInt(Keys::UseProxyType), 3);
        QCOMPARE(readBool(Keys::IsNotification), false);
        QVERIFY(!readSetting(Keys::DownloadManagerSize).toSize().isValid());
    }

    void emptyDownloadFolderMeansTheDefault_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("isDefault");
        QTest::newRow("absent") << QVariant() << true;
        QTest::newRow("empty") << QVariant(QString()) << true;
        QTest::newRow("a folder") << QVariant(QStringLiteral("/srv/files")) << false;
    }
    void emptyDownloadFolderMeansTheDefault()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, isDefault);
        // The absent row writes nothing and leaves the key unset.
        if (stored.isValid())
            writeSetting(Keys::DefaultDownloadPath, stored);
        // An empty stored string counts as unset and yields the system download folder; any other
        // string is returned as stored.
        QCOMPARE(defaultDownloadPath(),
                 isDefault ? QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) : stored.toString());
        QVERIFY(!defaultDownloadPath().isEmpty());
    }

    void builtInConfigurationNamesTheAppcast()
    {
        // Read with an empty default, so a missing key fails the check below and prints an empty
        // address.
        const QString address = readBuiltInSetting(QStringLiteral("Update"), QStringLiteral("updateSvrAddr"),
                                                   QString())
                                    .toString();
        QVERIFY2(address.endsWith(QLatin1String("/windows/570.xml")), qPrintable(address));
    }

    void environmentOverridesAddresses()
    {
        QCOMPARE(Endpoints::serviceUrl(), QStringLiteral("http://127.0.0.1:8123"));
        QCOMPARE(homePageUrl(), QStringLiteral("http://127.0.0.1:8123/projects"));
        // The appcast address is the content variable joined with the same path that the built-in
        // setting ends with.
        QCOMPARE(Endpoints::appcastUrl(), QStringLiteral("http://127.0.0.1:8123/content/windows/570.xml"));
    }

    // Off keeps the entry and disables it; on writes an enabled one.
    void autoStartEntry()
    {
        const QString path = AutoStart::entryPath(QStringLiteral("Kestrelhub"));
        // The entry file sits in the autostart folder under XDG_CONFIG_HOME.
        QVERIFY(path.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + QLatin1String("/autostart/")));

        // Read the file itself: QSettings caches a file it has read before.
        const auto entryLines = [&path] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))
                                                  : QStringList();
        };
        AutoStart::writeEntry(QStringLiteral("Kestrelhub"), QStringLiteral("/opt/kh/bin/kestrelhub"), true);
        // Turned on, the entry sets both the generic Hidden key and the GNOME-specific key, and
        // Exec holds the program path in double quotes.
        QVERIFY(entryLines().contains(QStringLiteral("Hidden=false")));
        QVERIFY(entryLines().contains(QStringLiteral("X-GNOME-Autostart-enabled=true")));
        QVERIFY(entryLines().contains(QStringLiteral("Exec=\"/opt/kh/bin/kestrelhub\"")));

        AutoStart::writeEntry(QStringLiteral("Kestrelhub"), QStringLiteral("/opt/kh/bin/kestrelhub"), false);
        // Turned off, the file stays and both keys switch to hidden and disabled.
        QVERIFY(QFile::exists(path));
        QVERIFY(entryLines().contains(QStringLiteral("Hidden=true")));
        QVERIFY(entryLines().contains(QStringLiteral("X-GNOME-Autostart-enabled=false")));
    }

    void autoStartQuotesTheProgramPath()
    {
        const QString text = AutoStart::entryText(QStringLiteral("Kestrelhub"), QStringLiteral("/a b/$x\"q%"), true);
        // Inside the quotes the space is kept as it is, $ and " each get two backslashes, and % is
        // doubled.
        QVERIFY2(text.contains(QLatin1String("Exec=\"/a b/\\\\$x\\\\\"q%%\"\n")), qPrintable(text));
    }
};

KH_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
