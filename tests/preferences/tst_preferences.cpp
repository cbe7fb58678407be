/*
 * Qt Test suite for the Preferences dialog that checks what the dialog shows, what its buttons
 * store, and how it acts with the menus, the secret store and the web profile. Before each test,
 * init clears every setting, empties the message box log and, when a secret store is expected,
 * resets the stored proxy password. Tests open a dialog through openDialog, find its widgets by
 * object name with child<T>, press its standard buttons with clickButton, and then read settings
 * or application state. The dialog is tracked by a QPointer, so cleanup deletes only a dialog that
 * is still alive. FakeProxy serves the proxy Test button on loopback, and the NoStoreVariable
 * environment variable picks which password tests run.
 */
#include "app/messagebox.h"
#include "network/proxypasswordstore.h"
#include "network/proxysettings.h"
#include "hotkeys/portalshortcuts.h"
#include "notify/desktopnotifications.h"
#include "notify/donotdisturb.h"
#include "preferences/buildinfo.h"
#include "preferences/preferences.h"
#include "settings/settings.h"
#include "shell/mainmenu.h"
#include "shell/mainwindow.h"
#include "shell/supermainmenu.h"
#include "shell/webprofile.h"
#include "shell/webview.h"
#include "testenvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace
{

// Only for the no-store run: the session bus is out of reach on purpose.
constexpr char NoStoreVariable[] = "KH_EXPECT_NO_SECRET_STORE";
// Typed into the password field so that the raw settings file can later be searched for it, which
// shows whether the password reached the file.
const QString Secret = QStringLiteral("pw-Kx9!shh");

// Looks a widget up by object name anywhere below the dialog. A missing name aborts the whole run
// through qFatal instead of failing one check, so callers never receive null.
template <typename T> T *child(QObject *dialog, const char *name)
{
    T *widget = dialog->findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("no %s in the dialog", name);
    return widget;
}

// Uses the same two names that init clears, so it reads the file the settings helpers write.
// sync() is called first so that pending changes reach the disk before the raw bytes are read. If
// the file cannot be opened, the result is an empty string, and a contains() check on it is false.
QString settingsFileText()
{
    QSettings settings(QStringLiteral("kestrelhub"), QStringLiteral("kestrelhub"));
    settings.sync();
    QFile file(settings.fileName());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Clicks the named standard button in the box called buttonBox. The click takes the same signal
// path as a user's click, so Apply, Ok and Cancel run their real handlers.
void clickButton(Preferences *dialog, QDialogButtonBox::StandardButton which)
{
    child<QDialogButtonBox>(dialog, "buttonBox")->button(which)->click();
}

// A stand-in HTTP proxy: answers every request with an empty 200, or, when
// silent, accepts the connection and never says a word.
class FakeProxy : public QTcpServer
{
public:
    // In talking mode, each accepted socket waits for data that contains the blank line ending the
    // request headers. It then answers 200 with a two-byte body matching Content-Length and
    // closes. In silent mode the socket is left open and unanswered, so a client waits until its
    // own timeout.
    explicit FakeProxy(bool silent) : m_silent(silent)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // A single newConnection signal can stand for several queued connections, so the loop
            // drains them all. The sockets are children of the server and live until the server is
            // destroyed.
            while (QTcpSocket *socket = nextPendingConnection()) {
                if (m_silent)
                    continue; // kept open, unanswered
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                    socket->disconnectFromHost();
                });
            }
        });
        // No port is given, so the system picks a free one. Tests read it back through
        // serverPort().
        listen(QHostAddress::LocalHost);
    }

private:
    // Set once in the constructor; the connection handler reads it for every socket.
    bool m_silent;
};

// Counts only visible top-level Preferences windows. A dialog that is closed but not yet deleted
// does not count, which lets the entry test expect exactly one.
QList<Preferences *> openDialogs()
{
    QList<Preferences *> dialogs;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<Preferences *>(widget); dialog && dialog->isVisible())
            dialogs << dialog;
    return dialogs;
}

// Only whether the variable is set matters, not its value. When it is set, tests expect no secret
// store and skip the store checks.
bool storeExpected()
{
    return !qEnvironmentVariableIsSet(NoStoreVariable);
}

} // namespace

// Qt Test runs each private slot as a test, calls init before it and cleanup after it, and feeds
// the rows from a matching _data slot to the test one at a time.
class TestPreferences : public QObject
{
    Q_OBJECT

private:
    // A QPointer becomes null once the dialog deletes itself on close. The QTRY_VERIFY(!m_dialog)
    // waits depend on this, and so does cleanup, which then deletes nothing.
    QPointer<Preferences> m_dialog;

    // Creates a parentless dialog and records it for cleanup. Only the latest dialog is tracked,
    // so tests that open a second one close or delete the first beforehand.
    Preferences *openDialog()
    {
        m_dialog = new Preferences;
        m_dialog->show();
        return m_dialog;
    }

    // Checking the manual radio enables the server, port and Test widgets, which are disabled by
    // default. The loopback address and the given port point the Test button at a FakeProxy.
    void setManualProxy(Preferences *dialog, int port)
    {
        child<QRadioButton>(dialog, "manualProxy")->setChecked(true);
        child<QLineEdit>(dialog, "proxyServer")->setText(QStringLiteral("127.0.0.1"));
        child<QLineEdit>(dialog, "proxyPort")->setText(QString::number(port));
    }

public:
    // The proxy test fetches this through whichever proxy is under test.
    static void prepareEnvironment(TestEnvironment &environment)
    {
        // The .invalid top-level domain is reserved and never resolves, so a successful fetch can
        // only come through the proxy under test.
        environment.setVariable("KESTRELHUB_PROXY_TEST_URL", QStringLiteral("http://proxy-test.invalid/"));
    }

private slots:

    // Clearing the settings makes every test start from the defaults that
    // firstOpeningShowsDefaults lists. Emptying the message box log makes shownBoxes() counts
    // start at zero. The password reset must return Ok, so an unreachable store fails the test
    // here, before any dialog opens.
    void init()
    {
        QSettings(QStringLiteral("kestrelhub"), QStringLiteral("kestrelhub")).clear();
        MessageBox::clearShownBoxes();
        if (storeExpected())
            QCOMPARE(ProxyPasswordStore::writeNow(QString()), ProxyPasswordStore::Status::Ok);
    }

    // If the dialog already deleted itself, data() is null and the delete does nothing. The modal
    // check catches a message box or file chooser left open by a failed test.
    void cleanup()
    {
        delete m_dialog.data();
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Runs against the cleared settings from init. The nine pages must appear in exactly this
    // order, each with an icon, because other tests select pages by row.
    void firstOpeningShowsDefaults()
    {
        Preferences *dialog = openDialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Preferences"));
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));

        const auto *pages = child<QListWidget>(dialog, "listWidget");
        const QStringList names{"General", "NetWork", "Downloads", "Privacy", "Shortcuts",
                                "Update",  "Font",    "Private",   "Others"};
        QCOMPARE(pages->count(), names.size());
        for (int row = 0; row < pages->count(); ++row) {
            QCOMPARE(pages->item(row)->text(), names.at(row));
            QVERIFY(!pages->item(row)->icon().isNull());
        }
        // The caption shows the current page's name in bold, so row 0 gives General.
        QCOMPARE(pages->currentRow(), 0);
        QCOMPARE(child<QLabel>(dialog, "caption")->text(), QStringLiteral("<b>General</b>"));
        // Expects the version line with a leading space, version 1.13, and a build date in
        // year.month.day form with zero-padded fields.
        QVERIFY(QRegularExpression(QStringLiteral("^ Kestrelhub v1\\.13 \\(\\d{4}\\.\\d\\d\\.\\d\\d\\)$"))
                    .match(child<QLabel>(dialog, "version")->text())
                    .hasMatch());

        // These four switches default to on; every other checkbox listed below defaults to off.
        for (const char *name : {"checkNotify", "checkAutoStart", "enableOpenSoftware", "checkSpelling"})
            QVERIFY2(child<QCheckBox>(dialog, name)->isChecked(), name);
        for (const char *name : {"quitCheckBox", "checkBrowser", "checkTabs", "checkSoftRender", "checkBoxSound",
                                 "allowPassManager", "enablequickaction", "enableFontSetting", "privateDeployment",
                                 "BrowsingHistoryCheck", "CookiesAndSiteDataCheck", "CachedImagesAndFilesCheck"})
            QVERIFY2(!child<QCheckBox>(dialog, name)->isChecked(), name);
        QVERIFY(child<QRadioButton>(dialog, "noProxy")->isChecked());
        QVERIFY(child<QRadioButton>(dialog, "autoupdateRadio")->isChecked());
        QCOMPARE(child<QComboBox>(dialog, "proxyType")->currentIndex(), 0);
        QVERIFY(child<QLineEdit>(dialog, "proxyPort")->text().isEmpty());
        // While No proxy is selected, the Test button and all four manual proxy fields stay
        // disabled.
        for (const char *name : {"BtnTest", "proxyServer", "proxyPort", "proxyUsername", "proxyPassword"})
            QVERIFY2(!dialog->findChild<QWidget *>(QLatin1String(name))->isEnabled(), name);
        // With no stored path, the field shows the platform's download folder in native
        // separators.
        QCOMPARE(child<QLineEdit>(dialog, "downLoc")->text(),
                 QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)));
        QCOMPARE(child<QKeySequenceEdit>(dialog, "openkeySequenceEdit")->keySequence(),
                 QKeySequence(QStringLiteral("Ctrl+Alt+Q")));
        QCOMPARE(child<QKeySequenceEdit>(dialog, "quickActionSequenceEdit")->keySequence(),
                 QKeySequence(QStringLiteral("Ctrl+Alt+C")));
        // The font fields default to the values held by the shared web profile's settings, so the
        // dialog and the profile agree before anything is saved.
        QCOMPARE(child<QLineEdit>(dialog, "currentFontLineEdit")->text(), QString::fromUtf8(DefaultFontFamilyList));
        const QWebEngineSettings *engine = WebProfile::instance()->settings();
        QCOMPARE(child<QComboBox>(dialog, "fontSerif")->currentText(),
                 engine->fontFamily(QWebEngineSettings::SerifFont));
        QCOMPARE(child<QSpinBox>(dialog, "sizeDefault")->value(),
                 engine->fontSize(QWebEngineSettings::DefaultFontSize));
        QCOMPARE(child<QLineEdit>(dialog, "defaultMainPage")->text(), homePageUrl());
        QCOMPARE(child<QComboBox>(dialog, "selectLang")->currentIndex(), 0);
        QCOMPARE(child<QComboBox>(dialog, "doNotDisturb")->currentText(), QStringLiteral("Off"));
    }

    // Stored proxy choice 1 selects the system radio and 3 the manual one. Value 7 matches no
    // radio, so its row expects all three unchecked, which the empty name gives. Update policy 0
    // means never and 1 means notify, while the unknown value 9 falls back to the auto update
    // radio.
    void storedChoicesAreChecked_data()
    {
        QTest::addColumn<int>("proxyUse");
        QTest::addColumn<QString>("proxyRadio");
        QTest::addColumn<int>("policy");
        QTest::addColumn<QString>("policyRadio");
        QTest::newRow("system, never") << 1 << "systemProxy" << 0 << "nocheckupdate";
        QTest::newRow("manual, notify") << 3 << "manualProxy" << 1 << "noticeupdateRation";
        QTest::newRow("unknown values") << 7 << "" << 9 << "autoupdateRadio";
    }
    // Writes the values before the dialog is built, so the dialog shows them from the moment it
    // opens.
    void storedChoicesAreChecked()
    {
        QFETCH(int, proxyUse);
        QFETCH(QString, proxyRadio);
        QFETCH(int, policy);
        QFETCH(QString, policyRadio);
        writeSetting(Keys::UseProxyType, proxyUse);
        writeSetting(Keys::UpdatePolicy, policy);
        Preferences *dialog = openDialog();
        // Each radio must be checked exactly when its name equals the row's radio. For the
        // unknown-values row, the empty name makes all three comparisons expect false.
        for (const char *name : {"noProxy", "systemProxy", "manualProxy"})
            QCOMPARE(child<QRadioButton>(dialog, name)->isChecked(), proxyRadio == QLatin1String(name));
        QVERIFY(child<QRadioButton>(dialog, qPrintable(policyRadio))->isChecked());
        // The Test button is enabled only when the stored choice is manual (3).
        QCOMPARE(child<QPushButton>(dialog, "BtnTest")->isEnabled(), proxyUse == 3);
    }

    // A port field that is not a number is stored as 0.
    void applyStoresTheProxy_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("stored");
        QTest::newRow("number") << "8080" << 8080;
        QTest::newRow("not a number") << "abc" << 0;
    }
    // Apply must store the manual proxy, the type index and a server name with its surrounding
    // spaces trimmed, while the dialog stays open.
    void applyStoresTheProxy()
    {
        QFETCH(QString, port);
        QFETCH(int, stored);
        Preferences *dialog = openDialog();
        child<QRadioButton>(dialog, "manualProxy")->setChecked(true);
        child<QComboBox>(dialog, "proxyType")->setCurrentIndex(1);
        child<QLineEdit>(dialog, "proxyServer")->setText(QStringLiteral("  proxy.local "));
        child<QLineEdit>(dialog, "proxyPort")->setText(port);
        clickButton(dialog, QDialogButtonBox::Apply);
        QVERIFY(dialog->isVisible());
        QCOMPARE(readInt(Keys::UseProxyType), 3);
        QCOMPARE(readInt(Keys::ProxyType), 1);
        QCOMPARE(readSetting(Keys::ProxyPort).toInt(), stored);
        QCOMPARE(readSetting(Keys::ProxyHostName).toString(), QStringLiteral("proxy.local"));
        // Everything else went in too, with what the dialog showed.
        QVERIFY(hasSetting(Keys::IsAutoStart));
        QCOMPARE(readInt(Keys::UpdatePolicy), 2);
        QVERIFY(!hasSetting(Keys::ProxyPassword));
    }

    // A switch the menu turns on while the dialog is open stays on through
    // Ok, also after an Apply of something else.
    void menuTogglesSurviveOk_data()
    {
        QTest::addColumn<QString>("menuEntry");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("key");
        QTest::newRow("Save passwords") << "Feature/PasswordManager" << Keys::SavePasswordsOnSites.group
                                        << Keys::SavePasswordsOnSites.key;
        QTest::newRow("Quick Action") << "Feature/QuickAction" << Keys::EnableQuickAction.group
                                      << Keys::EnableQuickAction.key;
    }
    // The SettingKey keeps raw character pointers, so the Latin-1 byte arrays they point into are
    // held as locals for the whole test.
    void menuTogglesSurviveOk()
    {
        QFETCH(QString, menuEntry);
        QFETCH(QString, group);
        QFETCH(QString, key);
        const QByteArray groupName = group.toLatin1();
        const QByteArray keyName = key.toLatin1();
        const SettingKey setting{groupName.constData(), keyName.constData()};
        // A menu built with null parents is enough to reach the checkable actions by path.
        SuperMainMenu menus(nullptr, nullptr);
        menus.createMenus();
        QAction *toggle = menus.action(menuEntry);
        QVERIFY(toggle && toggle->isCheckable());
        QVERIFY(!readBool(setting));

        Preferences *dialog = openDialog();
        child<QCheckBox>(dialog, "quitCheckBox")->setChecked(true);
        clickButton(dialog, QDialogButtonBox::Apply);
        // The menu sets the value after the dialog has already applied once. Ok must not overwrite
        // it with the dialog's stale checkbox, yet it must still save the dialog's own
        // quit-on-close change.
        toggle->trigger();
        QVERIFY(readBool(setting));
        clickButton(dialog, QDialogButtonBox::Ok);
        QTRY_VERIFY(!m_dialog);
        QVERIFY(readBool(setting));
        QVERIFY(readBool(Keys::IsQuitWhenClose));
    }

    // The main page field shows the built-in address while private
    // deployment is off; a stored page is replaced only by a choice made here.
    void storedMainPage_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("turnPrivateOn");
        QTest::addColumn<QString>("stored");
        const QString kept = QStringLiteral("https://intranet.example/projects");
        QTest::newRow("left alone") << QString() << false << kept;
        QTest::newRow("typed") << "https://other.example/projects" << false << "https://other.example/projects";
        QTest::newRow("private deployment turned on") << QString() << true << defaultMainPageUrl();
    }
    // The stored page is written before the dialog opens. Even so, the field shows the built-in
    // address, because private deployment is off.
    void storedMainPage()
    {
        QFETCH(QString, typed);
        QFETCH(bool, turnPrivateOn);
        QFETCH(QString, stored);
        writeSetting(Keys::DefaultMainPage, QStringLiteral("https://intranet.example/projects"));
        Preferences *dialog = openDialog();
        auto *page = child<QLineEdit>(dialog, "defaultMainPage");
        QCOMPARE(page->text(), defaultMainPageUrl());
        if (!typed.isEmpty())
            page->setText(typed);
        child<QCheckBox>(dialog, "privateDeployment")->setChecked(turnPrivateOn);
        clickButton(dialog, QDialogButtonBox::Ok);
        QTRY_VERIFY(!m_dialog);
        QCOMPARE(readSetting(Keys::DefaultMainPage).toString(), stored);
        QCOMPARE(isPrivateDeployment(), turnPrivateOn);
    }

    // A profile that never had a proxy port keeps none (read as 80) when
    // other proxy fields are saved.
    void absentPortStaysAbsent()
    {
        // The port field stays empty, so Ok writes no port key. Both the setting reader and the
        // proxy built from the settings then fall back to port 80.
        Preferences *dialog = openDialog();
        child<QRadioButton>(dialog, "manualProxy")->setChecked(true);
        child<QLineEdit>(dialog, "proxyServer")->setText(QStringLiteral("proxy.local"));
        clickButton(dialog, QDialogButtonBox::Ok);
        QTRY_VERIFY(!m_dialog);
        QCOMPARE(readInt(Keys::UseProxyType), 3);
        QVERIFY(!hasSetting(Keys::ProxyPort));
        QCOMPARE(readInt(Keys::ProxyPort), 80);
        QCOMPARE(configuredProxy()->port(), quint16(80));
    }

    // An emptied download field on Apply leaves the stored folder as it was. The field shows the
    // stored path in native separators.
    void emptyDownloadFolderKeepsTheStoredOne()
    {
        writeSetting(Keys::DefaultDownloadPath, QStringLiteral("/data/downloads"));
        Preferences *dialog = openDialog();
        QCOMPARE(child<QLineEdit>(dialog, "downLoc")->text(),
                 QDir::toNativeSeparators(QStringLiteral("/data/downloads")));
        child<QLineEdit>(dialog, "downLoc")->clear();
        clickButton(dialog, QDialogButtonBox::Apply);
        QCOMPARE(readSetting(Keys::DefaultDownloadPath).toString(), QStringLiteral("/data/downloads"));
    }

    // A timed quiet spell chosen here runs from Apply and is not renewed by a
    // later Apply; spelling switches at once.
    void doNotDisturbAndSpelling()
    {
        Preferences *dialog = openDialog();
        auto *quiet = child<QComboBox>(dialog, "doNotDisturb");
        // The list starts with three fixed choices.
        QCOMPARE(quiet->count(), 3);
        quiet->setCurrentText(QStringLiteral("For 1 Hour"));
        child<QCheckBox>(dialog, "checkSpelling")->setChecked(false);
        clickButton(dialog, QDialogButtonBox::Apply);
        const QDateTime until = DoNotDisturb().until();
        QVERIFY(until.isValid());
        // The end time must be about one hour after Apply, within a minute, since the spell starts
        // when Apply runs.
        QVERIFY(qAbs(QDateTime::currentDateTime().secsTo(until) - 3600) < 60);
        QVERIFY(!readBool(Keys::CheckSpelling));
        QVERIFY(!WebProfile::instance()->isSpellCheckEnabled());

        // After a timed spell is applied, a fourth entry naming its end time is added and
        // selected.
        QCOMPARE(quiet->count(), 4);
        QCOMPARE(quiet->currentText(), DoNotDisturb::untilText(until));
        // Moves the stored end ten minutes earlier behind the dialog's back, in UTC with
        // milliseconds. The next Apply must keep that earlier time rather than start a new hour,
        // since the selection still names the spell already running.
        writeSetting(Keys::DoNotDisturbUntil, until.addSecs(-600).toUTC().toString(Qt::ISODateWithMs));
        clickButton(dialog, QDialogButtonBox::Apply);
        QCOMPARE(DoNotDisturb().until(), until.addSecs(-600));

        quiet->setCurrentText(QStringLiteral("Off"));
        child<QCheckBox>(dialog, "checkSpelling")->setChecked(true);
        clickButton(dialog, QDialogButtonBox::Apply);
        // Choosing Off and applying ends the spell, and the list shows Off again.
        QVERIFY(!DoNotDisturb().isScheduled());
        QVERIFY(readBool(Keys::CheckSpelling));
        QCOMPARE(quiet->currentText(), QStringLiteral("Off"));

        // Chosen in the tray menu while the dialog is open: Apply keeps it.
        DoNotDisturb().set(DoNotDisturb::Mode::UntilTomorrow);
        clickButton(dialog, QDialogButtonBox::Apply);
        QVERIFY(DoNotDisturb().isScheduled());
    }

    // How messages show: the platform's default until the user picks
    // another; an Apply that changes nothing pins nothing, so the default
    // still follows the session the client runs in next time.
    void messageStyle()
    {
        // In this environment the default is built-in pop-ups, one of two choices. Applying
        // without a change must not write the key, so the default can still follow the session
        // later.
        Preferences *dialog = openDialog();
        auto *style = child<QComboBox>(dialog, "messagesAs");
        QCOMPARE(style->count(), 2);
        QCOMPARE(style->currentText(), QStringLiteral("built-in pop-ups"));
        clickButton(dialog, QDialogButtonBox::Apply);
        QVERIFY(!hasSetting(Keys::ShowMessagesAs));

        style->setCurrentText(QStringLiteral("desktop notifications"));
        clickButton(dialog, QDialogButtonBox::Apply);
        QCOMPARE(DesktopNotifications::chosenStyle(), DesktopNotifications::Style::Desktop);
        clickButton(dialog, QDialogButtonBox::Ok);

        // The earlier dialog closed on Ok, so opening a new one leaves cleanup one dialog to
        // delete. The new dialog shows the stored choice.
        dialog = openDialog();
        style = child<QComboBox>(dialog, "messagesAs");
        QCOMPARE(style->currentText(), QStringLiteral("desktop notifications"));
        style->setCurrentText(QStringLiteral("built-in pop-ups"));
        clickButton(dialog, QDialogButtonBox::Apply);
        QCOMPARE(DesktopNotifications::chosenStyle(), DesktopNotifications::Style::Popups);
        // Once the user has picked, even the default choice is stored explicitly.
        QVERIFY(hasSetting(Keys::ShowMessagesAs));
    }

    // Where the portal gives no hot keys, the Shortcuts page says so and
    // names the way out.
    void hotKeyNoteWhereThePortalFails()
    {
        // With hot keys working, the page shows no note, so the label does not exist at all.
        Preferences *dialog = openDialog();
        QVERIFY(!dialog->findChild<QLabel *>(QStringLiteral("hotKeysUnavailable")));
        clickButton(dialog, QDialogButtonBox::Cancel);

        // A bus address pointing at a socket path that does not exist makes binding fail, which
        // marks the portal shortcuts as unavailable. The warning this logs is declared expected.
        PortalShortcuts shortcuts(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/kh-no-bus"),
                                                                QStringLiteral("nowhere")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Global hot keys are unavailable")));
        shortcuts.bind({{QStringLiteral("toggle-window"), QStringLiteral("t"), QKeySequence(QStringLiteral("Ctrl+Q"))}});
        QVERIFY(shortcuts.isUnavailable());
        // The note appears in a dialog built after the failure. It names the bound action as a
        // command-line option, --toggle-window, as a way to reach it without hot keys.
        dialog = openDialog();
        auto *note = child<QLabel>(dialog, "hotKeysUnavailable");
        QVERIFY(note->text().contains(QLatin1String("--toggle-window")));
    }

    // The row stores the button as an int because the data column is declared with that type.
    void okSavesAndClosesCancelOnlyCloses_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("saved");
        QTest::newRow("ok") << int(QDialogButtonBox::Ok) << true;
        QTest::newRow("cancel") << int(QDialogButtonBox::Cancel) << false;
    }
    void okSavesAndClosesCancelOnlyCloses()
    {
        QFETCH(int, button);
        QFETCH(bool, saved);
        Preferences *dialog = openDialog();
        child<QCheckBox>(dialog, "quitCheckBox")->setChecked(true);
        clickButton(dialog, QDialogButtonBox::StandardButton(button));
        // Closing sets delete-on-close in motion, and that deletion is deferred. QTRY waits for
        // it, and only then is the stored value checked: true for Ok, false for Cancel.
        QTRY_VERIFY(!m_dialog); // deleted on close
        QCOMPARE(readBool(Keys::IsQuitWhenClose), saved);
    }

    // The application keeps one dialog, and Ok or Apply re-applies the fonts.
    void applicationRaisesTheOpenDialogAndAppliesFonts()
    {
        // Asking twice must return the same dialog rather than a new one. Assigning it to m_dialog
        // lets cleanup delete it if the test fails.
        khApp->showPreferencesManager();
        Preferences *dialog = khApp->preferencesDialog();
        m_dialog = dialog;
        QVERIFY(dialog->isVisible());
        khApp->showPreferencesManager();
        QCOMPARE(khApp->preferencesDialog(), dialog);

        child<QSpinBox>(dialog, "sizeDefault")->setValue(21);
        child<QSpinBox>(dialog, "sizeMinimum")->setValue(7);
        clickButton(dialog, QDialogButtonBox::Ok);
        // The profile's font sizes change as soon as Ok runs, before the dialog is deleted.
        QCOMPARE(WebProfile::instance()->settings()->fontSize(QWebEngineSettings::DefaultFontSize), 21);
        QCOMPARE(WebProfile::instance()->settings()->fontSize(QWebEngineSettings::MinimumFontSize), 7);
        QTRY_VERIFY(!m_dialog);
        // The next dialog from the application reads the saved size of 21 back.
        Preferences *next = khApp->preferencesDialog();
        m_dialog = next;
        QCOMPARE(child<QSpinBox>(next, "sizeDefault")->value(), 21);
    }

    // The family lists fill when their page is shown; a family the system
    // lacks stays selected rather than turning into the first one listed.
    void missingFontFamilyStaysSelected()
    {
        // Stores a family name that no system provides.
        writeSetting(Keys::SerifFont, QStringLiteral("No Such Family KH"));
        Preferences *dialog = openDialog();
        auto *serif = child<QComboBox>(dialog, "fontSerif");
        QCOMPARE(serif->currentText(), QStringLiteral("No Such Family KH"));
        // Row 6 is the Font page in the page order. Showing it fills the family list with more
        // than one entry, but the stored missing family must stay selected.
        child<QListWidget>(dialog, "listWidget")->setCurrentRow(6);
        QCOMPARE(child<QLabel>(dialog, "caption")->text(), QStringLiteral("<b>Font</b>"));
        QVERIFY(serif->count() > 1);
        QCOMPARE(serif->currentText(), QStringLiteral("No Such Family KH"));
        // Applying must store the missing family unchanged, not the first family in the list.
        clickButton(dialog, QDialogButtonBox::Apply);
        QCOMPARE(readSetting(Keys::SerifFont).toString(), QStringLiteral("No Such Family KH"));
    }

    void twoProxyTestsGiveTwoBoxes()
    {
        FakeProxy proxy(false);
        Preferences *dialog = openDialog();
        setManualProxy(dialog, proxy.serverPort());
        auto *test = child<QPushButton>(dialog, "BtnTest");
        // Each round queues an Ok answer for the result box. The button is disabled while the
        // request runs and comes back after the answer, and each round adds exactly one box.
        for (int round = 1; round <= 2; ++round) {
            MessageBox::queueAnswer(QMessageBox::Ok);
            test->click();
            QVERIFY(!test->isEnabled());
            QTRY_VERIFY(test->isEnabled());
            QCOMPARE(MessageBox::shownBoxes().size(), round);
        }
        // The log holds the title and text of each box, separated by a bar.
        QCOMPARE(MessageBox::shownBoxes(),
                 (QStringList{QStringLiteral("Notice|Test Succeeded"), QStringLiteral("Notice|Test Succeeded")}));
        // Nothing of the test was saved.
        QVERIFY(!hasSetting(Keys::UseProxyType));
    }

    // The Test button comes back after the answer, also when "Manual
    // configuration" was unchecked while the test ran.
    void testButtonReturnsAfterTheTest_data()
    {
        QTest::addColumn<bool>("leaveManual");
        QTest::newRow("manual kept") << false;
        QTest::newRow("manual left during the test") << true;
    }
    // In the row that leaves manual mode, choosing No proxy during the request must not enable the
    // button early. It must still come back once the result box is shown.
    void testButtonReturnsAfterTheTest()
    {
        QFETCH(bool, leaveManual);
        FakeProxy proxy(false);
        Preferences *dialog = openDialog();
        setManualProxy(dialog, proxy.serverPort());
        auto *test = child<QPushButton>(dialog, "BtnTest");
        MessageBox::queueAnswer(QMessageBox::Ok);
        test->click();
        QVERIFY(!test->isEnabled());
        if (leaveManual)
            child<QRadioButton>(dialog, "noProxy")->setChecked(true);
        QVERIFY(!test->isEnabled());
        QTRY_COMPARE(MessageBox::shownBoxes().size(), 1);
        QVERIFY(test->isEnabled());
    }

    // The silent proxy never answers, so the test timeout is shortened to 300 ms. The wait allows
    // up to 10 seconds for the button to return after the failure box.
    void hangingProxyFailsAfterTheTimeout()
    {
        FakeProxy proxy(true);
        Preferences *dialog = openDialog();
        dialog->setProxyTestTimeout(300);
        setManualProxy(dialog, proxy.serverPort());
        MessageBox::queueAnswer(QMessageBox::Ok);
        child<QPushButton>(dialog, "BtnTest")->click();
        QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>(dialog, "BtnTest")->isEnabled(), 10000);
        QCOMPARE(MessageBox::shownBoxes(), QStringList{QStringLiteral("Notice|Test Failed: Unknown Error")});
    }

    void clearBrowsingData_data()
    {
        QTest::addColumn<bool>("cookiesChecked");
        QTest::newRow("nothing checked") << false;
        QTest::newRow("cookies checked") << true;
    }
    // Only the cookies checkbox changes between rows. The other clearing options default to off,
    // so a removal of the kept cookie can only come from that box.
    void clearBrowsingData()
    {
        QFETCH(bool, cookiesChecked);
        // The store reports changes once the profile's network side is up.
        QWebEnginePage page(WebProfile::instance());
        QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
        page.setHtml(QStringLiteral("<p>up</p>"));
        QVERIFY(loaded.wait(20000));
        QWebEngineCookieStore *store = WebProfile::instance()->cookieStore();
        QSignalSpy added(store, &QWebEngineCookieStore::cookieAdded);
        QSignalSpy removed(store, &QWebEngineCookieStore::cookieRemoved);
        const QUrl origin(QStringLiteral("http://site.test/"));
        QNetworkCookie kept(QByteArrayLiteral("kept"), QByteArrayLiteral("1"));
        kept.setDomain(QStringLiteral("site.test"));
        kept.setPath(QStringLiteral("/"));
        kept.setExpirationDate(QDateTime::currentDateTime().addDays(1));
        store->setCookie(kept, origin);
        QTRY_VERIFY(!added.isEmpty());

        Preferences *dialog = openDialog();
        child<QCheckBox>(dialog, "CookiesAndSiteDataCheck")->setChecked(cookiesChecked);
        child<QPushButton>(dialog, "ClearBrowsingData")->click();

        // The store answers in order: once a marker cookie's removal is in,
        // any removal the click caused has arrived before it.
        QNetworkCookie marker(QByteArrayLiteral("marker"), QByteArrayLiteral("1"));
        marker.setDomain(QStringLiteral("site.test"));
        marker.setPath(QStringLiteral("/"));
        marker.setExpirationDate(QDateTime::currentDateTime().addDays(1));
        store->setCookie(marker, origin);
        QTRY_VERIFY(added.size() >= 2);
        store->deleteCookie(marker, origin);
        QTRY_VERIFY(std::any_of(removed.cbegin(), removed.cend(), [](const QList<QVariant> &args) {
            return args.at(0).value<QNetworkCookie>().name() == "marker";
        }));
        const bool keptRemoved = std::any_of(removed.cbegin(), removed.cend(), [](const QList<QVariant> &args) {
            return args.at(0).value<QNetworkCookie>().name() == "kept";
        });
        QCOMPARE(keptRemoved, cookiesChecked);
        // Deletes both cookies so the next row and later tests start without them.
        store->deleteAllCookies();
    }

    void passwordsListFollowsTheCheckBox_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::newRow("allowed") << true;
        QTest::newRow("not allowed") << false;
    }
    // The stored allow flag decides whether the password list is visible once the list exists.
    void passwordsListFollowsTheCheckBox()
    {
        QFETCH(bool, allowed);
        writeSetting(Keys::SavePasswordsOnSites, allowed);
        Preferences *dialog = openDialog();
        auto *frame = child<QFrame>(dialog, "AutoFillFrame");
        // The list is not built when the dialog opens. Showing row 8, the Others page, creates it
        // inside the frame.
        QVERIFY(!frame->findChild<QWidget *>(QStringLiteral("AutoFillManager")));
        child<QListWidget>(dialog, "listWidget")->setCurrentRow(8);
        auto *list = frame->findChild<QWidget *>(QStringLiteral("AutoFillManager"));
        QVERIFY(list);
        QCOMPARE(list->isVisible(), allowed);
        // Changing the checkbox afterwards shows or hides the list at once.
        child<QCheckBox>(dialog, "allowPassManager")->setChecked(!allowed);
        QCOMPARE(list->isVisible(), !allowed);

        // Toggled before the page was ever shown: created in the latest state.
        Preferences *second = new Preferences;
        second->show();
        child<QCheckBox>(second, "allowPassManager")->setChecked(!allowed);
        child<QListWidget>(second, "listWidget")->setCurrentRow(8);
        QCOMPARE(second->findChild<QWidget *>(QStringLiteral("AutoFillManager"))->isVisible(), !allowed);
        delete second;
    }

    void folderChooser_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("cancelled") << false;
        QTest::newRow("chosen") << true;
    }
    // Clicking the browse button opens the chooser as a modal dialog and returns only after it
    // closes. So the answer must already be queued on a zero-delay timer.
    void folderChooser()
    {
        QFETCH(bool, accept);
        QTemporaryDir chosen;
        Preferences *dialog = openDialog();
        auto *field = child<QLineEdit>(dialog, "downLoc");
        const QString before = field->text();
        bool answered = false;
        // Answers the chooser as soon as it is up.
        std::function<void()> answer = [&] {
            auto *chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!chooser) {
                QTimer::singleShot(0, answer);
                return;
            }
            QCOMPARE(chooser->windowTitle(), QStringLiteral("Choose download location..."));
            answered = true;
            if (accept) {
                chooser->setDirectory(chosen.path());
                static_cast<QDialog *>(chooser)->accept();
            } else {
                chooser->reject();
            }
        };
        QTimer::singleShot(0, answer);
        child<QPushButton>(dialog, "downButt")->click();
        // Checks that the chooser really appeared and was answered.
        QVERIFY(answered);
        // An accepted folder is put in the field with native separators, while a cancel leaves the
        // field untouched. Either way nothing is stored until Apply or Ok.
        QCOMPARE(field->text(), accept ? QDir::toNativeSeparators(chosen.path()) : before);
        QVERIFY(!hasSetting(Keys::DefaultDownloadPath));
    }

    // Typing the password and applying must show no message box. The password must be absent from
    // the settings file, leave no password key, and be readable back from the store.
    void proxyPasswordLivesInTheSecretStore()
    {
        if (!storeExpected())
            QSKIP("needs a secret store");
        Preferences *dialog = openDialog();
        child<QRadioButton>(dialog, "manualProxy")->setChecked(true);
        auto *field = child<QLineEdit>(dialog, "proxyPassword");
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QTest::keyClicks(field, Secret);
        clickButton(dialog, QDialogButtonBox::Apply);
        QVERIFY(MessageBox::shownBoxes().isEmpty());
        QVERIFY(!settingsFileText().contains(Secret));
        QVERIFY(!hasSetting(Keys::ProxyPassword));
        QString stored;
        QCOMPARE(ProxyPasswordStore::readNow(&stored), ProxyPasswordStore::Status::Ok);
        QVERIFY(stored == Secret);

        // A new dialog shows it again, and the start-up proxy carries it.
        delete dialog;
        Preferences *next = openDialog();
        // The stored password is read back into the new dialog, so the test waits for it to
        // appear.
        QTRY_VERIFY(child<QLineEdit>(next, "proxyPassword")->text() == Secret);
        // Applying the start-up proxy settings must carry the password. The application proxy is
        // then reset so that later tests do not go through it.
        applyProxySettings();
        QVERIFY(QNetworkProxy::applicationProxy().password() == Secret);
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);

        // Emptying the field removes it from the store.
        child<QLineEdit>(next, "proxyPassword")->clear();
        clickButton(next, QDialogButtonBox::Apply);
        // Applying an empty field deletes the entry from the store, so reading it back gives
        // NotFound.
        QCOMPARE(ProxyPasswordStore::readNow(&stored), ProxyPasswordStore::Status::NotFound);
    }

    // A password found in the settings file is used when the proxy is applied. With a store, it is
    // moved there and removed from the file. Without one, it stays in the file and reading the
    // store reports Unavailable.
    void legacyPasswordMoves()
    {
        writeSetting(Keys::UseProxyType, 3);
        writeSetting(Keys::ProxyHostName, QStringLiteral("proxy.local"));
        writeSetting(Keys::ProxyPassword, Secret);
        applyProxySettings();
        // In use either way; in the file only while no store can take it.
        QVERIFY(QNetworkProxy::applicationProxy().password() == Secret);
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        QString stored;
        const ProxyPasswordStore::Status status = ProxyPasswordStore::readNow(&stored);
        if (storeExpected()) {
            QCOMPARE(status, ProxyPasswordStore::Status::Ok);
            QVERIFY(stored == Secret);
            QVERIFY(!settingsFileText().contains(Secret));
        } else {
            QCOMPARE(status, ProxyPasswordStore::Status::Unavailable);
            QVERIFY(settingsFileText().contains(Secret));
        }
    }

    // When no store answers, Apply shows one box saying the password was not saved. The manual
    // proxy choice is still stored, and the password is not written to the file.
    void withoutAStoreThePasswordIsNotSaved()
    {
        if (storeExpected())
            QSKIP("runs where no secret store answers");
        Preferences *dialog = openDialog();
        child<QRadioButton>(dialog, "manualProxy")->setChecked(true);
        QTest::keyClicks(child<QLineEdit>(dialog, "proxyPassword"), Secret);
        MessageBox::queueAnswer(QMessageBox::Ok);
        clickButton(dialog, QDialogButtonBox::Apply);
        QCOMPARE(MessageBox::shownBoxes().size(), 1);
        QVERIFY(MessageBox::shownBoxes().constFirst().contains(QLatin1String("not saved")));
        QCOMPARE(readInt(Keys::UseProxyType), 3);
        QVERIFY(!settingsFileText().contains(Secret));
    }

    // Every way a user asks for the preferences reaches the one dialog, and
    // asking again raises it rather than opening another.
    void everyEntryOpensTheDialog()
    {
        writeSetting(Keys::IsCheckTabs, true); // the Main Menu button lives in the tab modes
        // The tab-mode setting is written before the main window is fetched, so the Main Menu
        // button is present.
        MainWindow *window = khApp->mainWindow();
        auto *mainMenu = window->findChild<MainMenu *>();
        QVERIFY(mainMenu);
        // The page's own menu comes on a right click once a page is shown.
        WebView *view = window->currentWebView();
        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        view->setHtml(QStringLiteral("<body style='height:100vh'>page</body>"));
        QVERIFY(loaded.wait(20000));
        // Waits for the view's focus proxy, which receives input, then right-clicks the centre of
        // the page to open the context menu. It finds the entry by its text and hides the menu
        // before triggering that entry.
        auto contextMenuEntry = [view] {
            QTRY_VERIFY(view->focusProxy());
            QTest::mouseClick(view->focusProxy(), Qt::RightButton, {}, view->rect().center());
            QMenu *menu = nullptr;
            QTRY_VERIFY((menu = view->findChild<QMenu *>()) && menu->isVisible());
            const QList<QAction *> actions = menu->actions();
            const auto found = std::find_if(actions.cbegin(), actions.cend(), [](const QAction *action) {
                return action->text() == QLatin1String("Setting Options");
            });
            QVERIFY(found != actions.cend());
            menu->hide();
            (*found)->trigger();
        };
        // Five entry routes: two menu paths of the top menu, the Main Menu button, the page
        // context menu, and the main window slot called by name.
        const QList<std::pair<const char *, std::function<void()>>> entries = {
            {"File menu",
             [window] { window->superMainMenu()->action(QStringLiteral("File/SettingOptions"))->trigger(); }},
            {"tray menu",
             [window] { window->superMainMenu()->action(QStringLiteral("Help/SettingOptions"))->trigger(); }},
            {"Main Menu button", [mainMenu] { mainMenu->action(QStringLiteral("File/Preferences"))->trigger(); }},
            {"page context menu", contextMenuEntry},
            {"main window slot", [window] { QMetaObject::invokeMethod(window, "ShowSetting"); }},
        };
        // Each route must open exactly one visible dialog. Using the route again must leave that
        // same single dialog. Closing must delete it before the next route, and the route's name
        // is reported on failure.
        for (const auto &[name, open] : entries) {
            open();
            QTRY_COMPARE(openDialogs().size(), 1);
            QPointer<Preferences> dialog = openDialogs().constFirst();
            open();
            QCOMPARE(openDialogs(), QList<Preferences *>{dialog.data()});
            dialog->close();
            QTRY_VERIFY2(!dialog, name);
        }
    }

    // Parses compiler date text with an abbreviated month, a day padded with a space when it has
    // one digit, and a four-digit year. Text that does not fit gives an invalid date.
    void buildDateFromCompilerText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("two digits") << "Sep 23 2019" << QDate(2019, 9, 23);
        QTest::newRow("one digit") << "Jan  5 2020" << QDate(2020, 1, 5);
        QTest::newRow("garbage") << "soon" << QDate();
    }
    // The version line is checked only for valid dates. For example, Sep 23 2019 with version 1.13
    // must give the line ending in (2019.09.23) after a leading space.
    void buildDateFromCompilerText()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(dateFromCompilerText(text), date);
        if (date.isValid())
            QCOMPARE(versionLine(QStringLiteral("1.13"), date),
                     QStringLiteral(" Kestrelhub v1.13 (%1)").arg(date.toString(QStringLiteral("yyyy.MM.dd"))));
    }
};

KH_TEST_WEBAPP_MAIN(TestPreferences)
#include "tst_preferences.moc"
