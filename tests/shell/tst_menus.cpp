/*
 * Tests the menu bar, the tray menu and the toolbar's main menu of a test window: the entries in
 * each menu, the key table behind them, and what the commands do. prepareEnvironment points the
 * service and help addresses at a local page server on a reserved port, and points the content
 * address at an https host whose links the SystemBrowser collects instead of opening. init clears
 * settings, recorded message boxes and collected links; cleanup destroys the window and any popups
 * and restores the C locale. The inspector test reruns itself in a child process that starts with
 * remote debugging on.
 */
#include "app/messagebox.h"
#include "app/webapplication.h"
#include "diagnostics/connectioncheckwindow.h"
#include "settings/endpoints.h"
#include "shell/mainmenu.h"
#include "shell/mainwindow.h"
#include "shell/popmanager.h"
#include "shell/webpage.h"
#include "testenvironment.h"
#include "tst_tabs_fixture.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QToolButton>
#include <QWebEngineProfile>

namespace {

// Qt WebEngine reads its remote debugging port from this variable at start, which is why the
// inspector test needs a process of its own.
constexpr char DebuggingVariable[] = "QTWEBENGINE_REMOTE_DEBUGGING";
// The debugging port for a child run of this test; unset, the test runs with
// the port closed.
constexpr char ChildDebuggingVariable[] = "KH_TEST_REMOTE_DEBUGGING";
constexpr char InspectorPort[] = "23654";

// "text<TAB>shortcut" for each entry, "-" for a separator.
QStringList entries(const QMenu *menu)
{
    // A missing shortcut gives an empty string, so such entries end in a bare tab, e.g. "Undo\t".
    QStringList result;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            result << QStringLiteral("-");
        else
            result << action->text() + QLatin1Char('\t') + action->shortcut().toString();
    }
    return result;
}

// Keeps the top-level widgets that qobject_cast accepts as Window, in the order QApplication lists
// them.
template <typename Window> QList<Window *> topLevels()
{
    QList<Window *> result;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<Window *>(widget))
            result << window;
    }
    return result;
}

// Used to count the popups a command opened and to delete them all in cleanup.
QList<PopManager *> popups()
{
    QList<PopManager *> result;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *popup = qobject_cast<PopManager *>(widget))
            result << popup;
    }
    return result;
}

} // namespace

// Collects what was handed to the system's browser instead of opening it.
class SystemBrowser : public QObject
{
    Q_OBJECT

public:
    // The links in the order they were handed over; init empties it.
    QList<QUrl> opened;

public slots:
    // Invoked by name: setUrlHandler in initTestCase refers to this slot as "open".
    void open(const QUrl &url) { opened << url; }
};

// The menu bar, the tray menu and the toolbar's main menu: every command,
// its shortcut, and what it does.
class TestMenus : public QObject
{
    Q_OBJECT

public:
    // Service and help URLs share the loopback port reserved as "pages", which m_pages serves. The
    // debugging variable is set only when the child variable is present and otherwise removed, so
    // the parent run never opens the port.
    static void prepareEnvironment(TestEnvironment &environment)
    {
        const QString base = loopbackUrl(environment.reservePort("pages"));
        environment.setVariable(Endpoints::ServiceUrlVariable, base);
        environment.setVariable(Endpoints::ContentUrlVariable, QStringLiteral("https://content.test"));
        environment.setVariable(Endpoints::HelpUrlVariable, base + QLatin1String("/help"));
        if (qEnvironmentVariableIsSet(ChildDebuggingVariable))
            environment.setVariable(DebuggingVariable, qEnvironmentVariable(ChildDebuggingVariable));
        else
            environment.unsetVariable(DebuggingVariable);
    }

private slots:
    // Every https link the application hands to the desktop goes to m_browser for the whole test
    // case.
    void initTestCase() { QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_browser, "open"); }

    void init()
    {
        clearSettings();
        // Recorded message boxes and collected links are reset so each test counts only its own.
        MessageBox::clearShownBoxes();
        m_browser.opened.clear();
    }

    void cleanup()
    {
        m_window.reset();
        // Popups are top-level widgets, so they are deleted here explicitly; each test can then
        // expect popups() to start empty.
        qDeleteAll(popups());
        // changeLogOpensInTheSystemBrowser changes the default locale; it is put back here.
        QLocale::setDefault(QLocale::c());
    }

    void menuBarLayout_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("expected");

        // Each row gives the menu's position on the bar, its title and its entries in the form
        // produced by entries().
        QTest::newRow("File") << 0 << "File" << QStringList{"Preferences\tCtrl+,", "-", "Quit\tCtrl+Q"};
        QTest::newRow("Edit")
            << 1 << "Edit"
            << QStringList{"Undo\t",      "Redo\t", "-", "Cut\t", "Copy\t", "Paste\t", "Paste and Match Style\t",
                           "Select All\t", "-", "Find in Page\tCtrl+F", "Check Spelling\t"};
        QTest::newRow("View") << 2 << "View"
                              << QStringList{
                                     "Stop\t",           "Reload\tCtrl+R", "-", "Zoom In\tCtrl++",
                                     "Zoom Out\tCtrl+-", "Reset\tCtrl+0",  "-", "Toggle Full Screen\tCtrl+Shift+F"};
        QTest::newRow("History") << 3 << "History"
                                 << QStringList{"Home\tCtrl+Shift+H", "Back\tAlt+Left", "Forward\tAlt+Right"};
        QTest::newRow("Feature") << 4 << "Feature"
                                 << QStringList{"Download Manager\tCtrl+H", "-", "Enable Save Password\t",
                                                "Enable Quick Action\t", "Enable Screen Shot\t"};
        QTest::newRow("Help") << 5 << "Help"
                              << QStringList{"Hide menubar\t", "Network Test\t", "Save Diagnostic Report…\t",
                                             "Check Version\t", "-", "Change Log\t"};
    }
    void menuBarLayout()
    {
        QFETCH(int, index);
        QFETCH(QString, title);
        QFETCH(QStringList, expected);
        createWindow();
        const QList<QAction *> bar = m_window->menuBar()->actions();
        // Six menus on the bar: File, Edit, View, History, Feature and Help.
        QCOMPARE(bar.size(), 6);
        QCOMPARE(bar.at(index)->text(), title);
        QCOMPARE(entries(bar.at(index)->menu()), expected);
    }

    void keyTable_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<bool>("checkable");
        // Twenty-nine rows, the count checked against actionKeys(); the Help/ rows for Download
        // Manager, Preferences and Quit repeat the text and shortcuts of the File and Feature
        // entries.
        const struct {
            const char *key, *text, *shortcut;
            bool checkable;
        } rows[] = {
            {"File/SettingOptions", "Preferences", "Ctrl+,", false},
            {"File/Quit", "Quit", "Ctrl+Q", false},
            {"Edit/Undo", "Undo", "", false},
            {"Edit/Redo", "Redo", "", false},
            {"Edit/Cut", "Cut", "", false},
            {"Edit/Copy", "Copy", "", false},
            {"Edit/Paste", "Paste", "", false},
            {"Edit/PasteStyle", "Paste and Match Style", "", false},
            {"Edit/SelectAll", "Select All", "", false},
            {"Edit/FindInPage", "Find in Page", "Ctrl+F", false},
            {"Edit/CheckSpelling", "Check Spelling", "", true},
            {"View/Stop", "Stop", "", false},
            {"View/Reload", "Reload", "Ctrl+R", false},
            {"View/ZoomIn", "Zoom In", "Ctrl++", false},
            {"View/ZoomOut", "Zoom Out", "Ctrl+-", false},
            {"View/Reset", "Reset", "Ctrl+0", false},
            {"View/fullscreen", "Toggle Full Screen", "Ctrl+Shift+F", false},
            {"Feature/DownloadManager", "Download Manager", "Ctrl+H", false},
            {"Feature/PasswordManager", "Enable Save Password", "", true},
            {"Feature/QuickAction", "Enable Quick Action", "", true},
            {"Feature/ScreenShot", "Enable Screen Shot", "", true},
            {"Help/HideMenu", "Hide menubar", "", false},
            {"Help/NetworkTest", "Network Test", "", false},
            {"Help/DiagnosticReport", "Save Diagnostic Report…", "", false},
            {"Help/CheckVersion", "Check Version", "", false},
            {"Help/ChangeLog", "Change Log", "", false},
            {"Help/DownloadManager", "Download Manager", "Ctrl+H", false},
            {"Help/SettingOptions", "Preferences", "Ctrl+,", false},
            {"Help/Quit", "Quit", "Ctrl+Q", false},
        };
        for (const auto &row : rows)
            QTest::newRow(row.key) << row.key << row.text << row.shortcut << row.checkable;
    }
    void keyTable()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, shortcut);
        QFETCH(bool, checkable);
        createWindow();
        // The tray menu is built first because its entries enter the key table, and without them
        // the count of 29 would not hold.
        m_window->menu->createTrayMenu();
        QCOMPARE(m_window->menu->actionKeys().size(), 29);
        QAction *action = m_window->menu->action(key);
        QVERIFY(action);
        QCOMPARE(action->text(), text);
        QCOMPARE(action->shortcut().toString(), shortcut);
        QCOMPARE(action->isCheckable(), checkable);
    }

    void trayMenu()
    {
        createWindow();
        QMenu *tray = m_window->menu->createTrayMenu();
        // The tray menu is titled Help and lists seven actions, the separator included.
        QCOMPARE(tray->title(), QStringLiteral("Help"));
        QCOMPARE(entries(tray), (QStringList{"Download Manager\tCtrl+H", "Preferences\tCtrl+,", "Change Log\t",
                                             "Check Version\t", "Do Not Disturb\t", "-", "Quit\tCtrl+Q"}));
        // The tray's own entries are the ones in the key table now.
        QCOMPARE(m_window->menu->action(QStringLiteral("Help/ChangeLog")), tray->actions().at(2));
        QCOMPARE(m_window->menu->action(QStringLiteral("Help/CheckVersion")), tray->actions().at(3));
        // Position 6 is Quit, after the separator.
        QVERIFY(!tray->actions().at(6)->icon().isNull());
    }

    void mainMenuButton()
    {
        // Written before the window is constructed, so the window is built with the main menu
        // button that findChild looks up by name.
        writeSetting(Keys::IsCheckBrowser, true);
        MainWindow window;
        auto *button = window.findChild<QToolButton *>(QStringLiteral("navigation-button-supermenu"));
        QVERIFY(button);
        QCOMPARE(button->toolTip(), QStringLiteral("Main Menu"));
        QCOMPARE(button->popupMode(), QToolButton::InstantPopup);
        // In this menu only New Tab and Close Tab show a shortcut.
        QCOMPARE(entries(button->menu()), (QStringList{"New Tab\tCtrl+T", "Close Tab\tCtrl+W", "Preferences\t",
                                                       "Download Manager\t", "Check Version\t"}));
    }

    void mainMenuWithoutTabsDoesNothing()
    {
        // The tab widget is deleted before the actions fire, so triggering them with no tabs must
        // neither act nor show any message box.
        auto *tabs = new TabWidget(nullptr, nullptr);
        MainMenu menu(tabs, nullptr);
        delete tabs;
        menu.action(QStringLiteral("File/NewTab"))->trigger();
        menu.action(QStringLiteral("File/CloseTab"))->trigger();
        QCOMPARE(MessageBox::shownBoxes().size(), 0);
    }

    void hiddenMenuBarKeepsTheShortcuts()
    {
        createWindow();
        // Well inside whatever screen the test runs on.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // Top left and half the size, so the window fits on any screen.
        m_window->setGeometry(QRect(available.topLeft(), available.size() / 2));
        // The whole load, not only its title: a reload asked for while the
        // page still loads starts no load of its own.
        QSignalSpy loaded(m_window->view, &QWebEngineView::loadFinished);
        m_window->view->load(m_pages.url(QStringLiteral("/page")));
        QVERIFY(loaded.wait(20000));
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

        // Hiding the menu bar is stored at once as MenuBarIsShown = false.
        m_window->menu->action(QStringLiteral("Help/HideMenu"))->trigger();
        QVERIFY(m_window->menuBar()->isHidden());
        QCOMPARE(readBool(Keys::MenuBarIsShown), false);

        // The reload reaches the server again.
        const int requested = m_pages.requests().count(QStringLiteral("/page"));
        QTest::keyClick(m_window.get(), Qt::Key_R, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(m_pages.requests().count(QStringLiteral("/page")), requested + 1, 10000);

        // Ctrl++ raises the zoom by 0.1, e.g. 1.0 to 1.1, and the new value is stored in
        // WebPageZoomSize.
        const double zoom = m_window->view->zoomFactor();
        QTest::keyClick(m_window.get(), Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(m_window->view->zoomFactor(), zoom + 0.1);
        QCOMPARE(readSetting(Keys::WebPageZoomSize).toDouble(), zoom + 0.1);

        QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(m_window->isFullScreen());

        QTest::keyClick(m_window.get(), Qt::Key_Q, Qt::ControlModifier);
        // Ctrl+Q still works without the menu bar; the test window counts it in exitCount.
        QCOMPARE(m_window->exitCount, 1);
    }

    void stopIsDisabledOnAnIdlePage()
    {
        createWindow();
        m_window->view->load(m_pages.url(QStringLiteral("/idle")));
        QTRY_COMPARE(m_window->view->title(), QStringLiteral("/idle"));
        // The page must first disable Stop itself, because aboutToShow copies the page's state
        // into the menu's actions.
        QTRY_VERIFY(!m_window->view->isWebActionEnabled(QWebEnginePage::Stop));
        // Position 2 on the bar is View.
        QMenu *view = m_window->menu->menus().at(2);
        emit view->aboutToShow();
        QVERIFY(!m_window->menu->action(QStringLiteral("View/Stop"))->isEnabled());
        QVERIFY(m_window->menu->action(QStringLiteral("View/Reload"))->isEnabled());
    }

    void networkTestOpensTheConnectionCheckAndTheHelpSiteFromThere()
    {
        createWindow();
        QAction *networkTest = m_window->menu->action(QStringLiteral("Help/NetworkTest"));
        networkTest->trigger();
        QList<ConnectionCheckWindow *> checks = topLevels<ConnectionCheckWindow>();
        QCOMPARE(checks.size(), 1);
        QVERIFY(checks.first()->isVisible());
        // Network Test opens a window of its own and no popup.
        QVERIFY(popups().isEmpty());
        // A second time brings the same window forward.
        networkTest->trigger();
        QCOMPARE(topLevels<ConnectionCheckWindow>(), checks);

        auto *link = checks.first()->findChild<QLabel *>(QStringLiteral("helpLink"));
        QVERIFY(link);
        // Clicking the help link with "help" opens one popup at the help address, which is the
        // service base with "/help" and gains a trailing slash.
        emit link->linkActivated(QStringLiteral("help"));
        QCOMPARE(popups().size(), 1);
        QTRY_COMPARE(popups().first()->currentWebView()->url(), m_pages.url(QStringLiteral("/help/")));
        checks.first()->close();
    }

    void noNetworkTestInAPrivateDeployment()
    {
        writeSetting(Keys::IsEnablePrivateDeployment, true);
        createWindow();
        QVERIFY(!m_window->menu->action(QStringLiteral("Help/NetworkTest")));
        // Position 5 is Help; the entry is gone from the menu as well as from the key table.
        QVERIFY(!entries(m_window->menu->menus().at(5)).contains(QStringLiteral("Network Test\t")));
    }

    void checkVersionInAPrivateDeploymentExplains()
    {
        writeSetting(Keys::IsEnablePrivateDeployment, true);
        createWindow();
        // The queued Ok answers the message box, and shownBoxes records what it showed.
        MessageBox::queueAnswer(QMessageBox::Ok);
        m_window->menu->action(QStringLiteral("Help/CheckVersion"))->trigger();
        QCOMPARE(MessageBox::shownBoxes(),
                 QStringList{QStringLiteral("|Private deployment doesn't support to check update.")});
    }

    void inspectElementNeedsDebugging()
    {
        createWindow();
        // prepareEnvironment removed the debugging variable, so no inspector action exists.
        QVERIFY(!m_window->menu->action(QStringLiteral("Help/Inspector")));
    }

    // The port is open from the start or not at all, so this runs in a
    // process of its own that starts with it.
    void inspectElementWithDebugging()
    {
        // In the parent run, this test reruns in a child process whose child variable carries the
        // port; prepareEnvironment there copies it into the debugging variable. The parent only
        // checks that the child passed and goes no further.
        if (!qEnvironmentVariableIsSet(ChildDebuggingVariable)) {
            QProcessEnvironment debugging;
            debugging.insert(QLatin1String(ChildDebuggingVariable), QLatin1String(InspectorPort));
            QVERIFY(passesInChildProcess("inspectElementWithDebugging", debugging));
            return;
        }
        createWindow();
        QAction *inspect = m_window->menu->action(QStringLiteral("Help/Inspector"));
        QVERIFY(inspect);
        // With debugging on, "inspect element" is the last entry of Help.
        QCOMPARE(entries(m_window->menu->menus().at(5)).last(), QStringLiteral("inspect element\t"));
        inspect->trigger();
        QCOMPARE(popups().size(), 1);
        QTRY_COMPARE(popups().first()->currentWebView()->url(), QUrl(QStringLiteral("http://127.0.0.1:23654/")));
    }

    void changeLogOpensInTheSystemBrowser_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("address");
        // The page's language follows the locale: English gives "en", and both Chinese in Taiwan
        // and Tibetan in China give "zh".
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                                 << "https://content.test/windows/en/changelog.html";
        QTest::newRow("Chinese") << QLocale(QLocale::Chinese, QLocale::Taiwan)
                                 << "https://content.test/windows/zh/changelog.html";
        QTest::newRow("China") << QLocale(QLocale::Tibetan, QLocale::China)
                               << "https://content.test/windows/zh/changelog.html";
    }
    void changeLogOpensInTheSystemBrowser()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, address);
        QLocale::setDefault(locale);
        createWindow();
        // Position 2 of the tray menu and position 5 of Help (after the separator) are both Change
        // Log, so the same address is collected twice and no popup opens.
        m_window->menu->createTrayMenu()->actions().at(2)->trigger();
        m_window->menu->menus().at(5)->actions().at(5)->trigger();
        QCOMPARE(m_browser.opened, (QList<QUrl>{QUrl(address), QUrl(address)}));
        QCOMPARE(popups().size(), 0);
    }

    void featureSwitchesWriteAtOnce_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("setting");
        // Each row names the action, the settings group and the key it writes.
        QTest::newRow("quick action") << "Feature/QuickAction"
                                      << "khglobalshortcut"
                                      << "enableQuickAction";
        QTest::newRow("screen shot") << "Feature/ScreenShot"
                                     << "khglobalshortcut"
                                     << "enableScreenShortcut";
        QTest::newRow("passwords") << "Feature/PasswordManager"
                                   << "General-Settings"
                                   << "SavePasswordsOnSites";
    }
    void featureSwitchesWriteAtOnce()
    {
        QFETCH(QString, key);
        QFETCH(QString, group);
        QFETCH(QString, setting);
        createWindow();
        QMenu *feature = m_window->menu->menus().at(4);
        QAction *action = m_window->menu->action(key);

        // aboutToShow loads the checks from settings; after clearSettings the switch starts off.
        emit feature->aboutToShow();
        QVERIFY(!action->isChecked());
        action->trigger();
        // Each trigger writes the new state to settings immediately, not when the menu closes.
        QCOMPARE(readSetting(group, setting, QVariant()).toBool(), true);
        action->trigger();
        QCOMPARE(readSetting(group, setting, QVariant()).toBool(), false);

        // The menu shows the stored value, however it got there.
        writeSetting(group, setting, true);
        emit feature->aboutToShow();
        QVERIFY(action->isChecked());
    }

    void toggleFullScreenTwiceRestores_data()
    {
        QTest::addColumn<bool>("menuBarShown");
        QTest::newRow("menu bar shown") << true;
        QTest::newRow("menu bar hidden") << false;
    }
    void toggleFullScreenTwiceRestores()
    {
        QFETCH(bool, menuBarShown);
        writeSetting(Keys::MenuBarIsShown, menuBarShown);
        createWindow();
        // Applies the stored menu bar setting before full screen, so the second toggle has a state
        // to return to.
        m_window->applyMenuBarSetting();
        m_window->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The state before the first toggle, against which the state after the second is compared.
        const Qt::WindowStates before = m_window->windowState();
        QAction *toggle = m_window->menu->action(QStringLiteral("View/fullscreen"));

        toggle->trigger();
        QVERIFY(m_window->isFullScreen());
        QVERIFY(m_window->menuBar()->isHidden());
        toggle->trigger();
        QCOMPARE(m_window->windowState(), before);
        // After leaving full screen, the bar's visibility matches the stored setting again.
        QCOMPARE(m_window->menuBar()->isVisible(), menuBarShown);
    }

    void historyEntriesFollowTheView()
    {
        createWindow();
        m_window->view->load(m_pages.url(QStringLiteral("/one")));
        QTRY_COMPARE(m_window->view->title(), QStringLiteral("/one"));
        QMenu *history = m_window->menu->menus().at(3);
        // Position 0 is Home and 1 is Back.
        QAction *back = history->actions().at(1);
        emit history->aboutToShow();
        // On the first page there is no history, so Back is disabled while the menu is open.
        QVERIFY(!back->isEnabled());
        emit history->aboutToHide();
        // Closing the menu enables Back again.
        QVERIFY(back->isEnabled()); // its shortcut works with the menu closed

        m_window->view->load(m_pages.url(QStringLiteral("/two")));
        QTRY_COMPARE(m_window->view->title(), QStringLiteral("/two"));
        emit history->aboutToShow();
        // After a second page Back is enabled and returns to "/one".
        QVERIFY(back->isEnabled());
        back->trigger();
        QTRY_COMPARE(m_window->view->title(), QStringLiteral("/one"));
    }

private:
    void createWindow()
    {
        // The window is not shown; tests that need it visible show it themselves.
        m_window.reset(new TestWindow);
        m_window->addView();
        m_window->addMenus();
    }

    // Serves the pages on the port prepareEnvironment reserved as "pages", the same port as the
    // service URL.
    LocalPages m_pages{TestEnvironment::reservedPort("pages")};
    SystemBrowser m_browser;
    std::unique_ptr<TestWindow> m_window;
};

KH_TEST_WEBAPP_MAIN(TestMenus)
#include "tst_menus.moc"
