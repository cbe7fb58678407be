#pragma once

#include "app/commandlineactions.h"
#include "notify/desktopnotifications.h"

#include <QApplication>
#include <QList>
#include <QNetworkCookie>
#include <QPointer>
#include <QSqlDatabase>
#include <QUrl>

class AutoFill;
class DownloadManager;
class FeedUpdater;
class GlobalShortcut;
class MainWindow;
class PortalShortcuts;
class Preferences;
class QLocalServer;
class QNetworkCookieJar;
class QWebEngineProfile;
class ScreenCapture;
class TasklistManager;
class TasklistSideBar;

// The application object: start-up, the single-instance guard, and the hub
// through which every part reaches the main window and the shared services.
class WebApplication : public QApplication
{
    Q_OBJECT

public:
    WebApplication(int &argc, char **argv);
    ~WebApplication() override;

    static WebApplication *instance();
    // What must be in place before the application object exists, while no
    // other thread reads the environment: the application's names (its
    // folders follow them), the engine's dictionaries folder, and the
    // variables the engine sets itself once it runs.
    static void prepareProcess();
    static QIcon applicationIcon();
    // The file that holds the download records and the saved passwords.
    static QString databasePath();
    // How the application opens its database file; for the store benchmarks too.
    static void useWriteAheadLog(const QSqlDatabase &database);

    // Also true when no private folder could hold the single-instance guard.
    bool isPrimaryInstance() const { return m_localServer != nullptr || m_unguarded; }
    // Database, web engine profile and user scripts; run once by the primary instance.
    void initialize();
    // The newest live main window; creates and shows one when there is none.
    MainWindow *mainWindow();
    QNetworkCookieJar *cookieJar() const { return m_cookieJar; }
    // Created on first use, and again after it was destroyed.
    DownloadManager *downloadManager();
    // Saves and fills logins; null until initialize() has run.
    AutoFill *autoFill() const { return m_autoFill; }
    // One dialog at a time; a new one after the last was closed.
    Preferences *preferencesDialog();
    // Re-applies the hot keys and fonts from the settings. mode 1 is the
    // delayed start-up step (the quick-action key follows later); 0 comes
    // from the preferences.
    void loadSettings(int mode);
    // Freezes every screen for a capture; does nothing while one runs.
    void startScreenCapture();
    ScreenCapture *screenCapture() const { return m_screenCapture; }
    // Brings the main window forward and lets the web app open the message.
    void gotoMessage(const QString &id);
    // An action given on the command line, here or to a second start.
    void runAction(const CommandLineActions::Action &action);
    // Shows the message through the desktop's notification service when
    // the user chose it and one runs; false when a pop-up must show it.
    bool showDesktopNotification(const DesktopNotifications::Message &message);
    DesktopNotifications *desktopNotifications();

public slots:
    MainWindow *newMainWindow();
    void excuteJavaScript(const QString &code);
    void loadUrl();
    void launchScreenshot();
    void delayLoad();
    void createTable();
    void AddCookie(const QNetworkCookie &cookie);
    void showDownloadManager();
    void showPreferencesManager();
    void checkVersion();
    void loadOpenSoftware();
    void loadScreenCutShortcut();
    void loadQuickAction();
    TasklistSideBar *tasklistSideBar();
    TasklistManager *tasklistManager();
    void clickMessageByMac(const QString &data);
    // Brings the main window forward on the service's page a "kestrelhub:"
    // link names; links that name anything else are refused.
    void openLink(const QString &link);

private slots:
    void newLocalSocketConnection();
    // The automatic update check, by policy, a few seconds after start.
    void checkUpdate();
    void pasteScreenShot(const QPixmap &pixmap);
    void gethotkey(int i);
    void shortcutActivated(GlobalShortcut *shortcut);

private:
    static void setIdentity();
    void setupSingleInstance();
    void installTranslations();
    void openDatabase();
    void configureWebEngine();
    void applyFontSettings();
    // The service address of a "kestrelhub:" link; empty, and logged, when refused.
    QUrl linkAddress(const QString &link) const;
    GlobalShortcut *applyHotKey(GlobalShortcut *shortcut, bool enabled, const QKeySequence &sequence);
    void toggleMainWindow();
    void toggleQuickAction();
    void bringMainWindowForward();
    // In Wayland sessions: binds the three hot keys through the portal;
    // false elsewhere, where X grabs serve.
    bool bindPortalShortcuts();
    void portalShortcutActivated(const QString &id);
    // What a second start sends: a command-line action or a link.
    void handleInstanceMessage(const QString &line);

    QNetworkCookieJar *m_cookieJar = nullptr;
    TasklistManager *m_tasklistManager = nullptr;
    GlobalShortcut *m_openSoftwareShortcut = nullptr;
    GlobalShortcut *m_screenCaptureShortcut = nullptr;
    GlobalShortcut *m_quickActionShortcut = nullptr;
    QPointer<DownloadManager> m_downloadManager;
    AutoFill *m_autoFill = nullptr;
    QPointer<Preferences> m_preferences;
    QLocalServer *m_localServer = nullptr;
    bool m_unguarded = false;
    QList<QPointer<MainWindow>> m_mainWindows;
    QSqlDatabase m_database;
    // The link this process was started with, loaded instead of the home page.
    QString m_startupLink;
    // The command-line action this process was started with, run once the
    // first window is up.
    CommandLineActions::Action m_startupAction;
    FeedUpdater *m_feedUpdater = nullptr;
    ScreenCapture *m_screenCapture = nullptr;
    QPointer<TasklistSideBar> m_tasklistSideBar;
    DesktopNotifications *m_desktopNotifications = nullptr;
    // Hot keys through the desktop portal, in Wayland sessions.
    PortalShortcuts *m_portalShortcuts = nullptr;
};

#define khApp (WebApplication::instance())
