/*
 * Runs the client's application object, used in the order runKestrelhub follows: prepareProcess()
 * before construction, then the constructor (identity, settings, single-instance socket,
 * translations), initialize() (SQLite database, web engine profile), newMainWindow() and
 * loadUrl(), which schedules the delayed work. Helpers such as the download manager, preferences,
 * task list, screen capture and desktop notifications are created on first use, and the destructor
 * tears them down in a fixed order before the profile is released. Hot keys go through the desktop
 * portal on Wayland and through GlobalShortcut objects elsewhere; both routes end in
 * toggleMainWindow(), startScreenCapture() or toggleQuickAction(). Lines sent by later starts over
 * the local socket end in runAction(), openLink() or bringMainWindowForward().
 */
#include "app/webapplication.h"

#include "app/instancemessage.h"
#include "app/launchlink.h"
#include "app/applicationdatabase.h"
#include "app/messagebox.h"
#include "app/profileidentity.h"
#include "app/singleinstance.h"
#include "app/translationfiles.h"
#include "bridge/fontscript.h"
#include "diagnostics/safemode.h"
#include "diagnostics/safemodebar.h"
#include "bridge/pagescripts.h"
#include "bridge/userscripts.h"
#include "downloads/downloaditemstore.h"
#include "downloads/downloadmanager.h"
#include "hotkeys/globalshortcut.h"
#include "hotkeys/portalshortcuts.h"
#include "network/proxysettings.h"
#include "notify/donotdisturb.h"
#include "notify/messagesound.h"
#include "notify/popup.h"
#include "passwords/autofill.h"
#include "passwords/autofillscripts.h"
#include "preferences/preferences.h"
#include "screenshot/screencapture.h"
#include "screenshot/servicepaste.h"
#include "quickaction/tasklistmanager.h"
#include "quickaction/tasklistsidebar.h"
#include "settings/buildconfig.h"
#include "settings/endpoints.h"
#include "settings/settings.h"
#include "settings/settingsstore.h"
#include "shell/mainwindow.h"
#include "shell/popmanager.h"
#include "shell/spellcheck.h"
#include "shell/webprofile.h"
#include "shell/webview.h"
#include "update/appcastupdater.h"
#include "update/feedupdater.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcessEnvironment>
#include <QNetworkCookieJar>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <QTranslator>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {

constexpr char AppName[] = KH_APP_NAME;
constexpr char AppVersion[] = KH_APP_VERSION; // the project version in CMakeLists.txt
// The SQLite file's name inside the local data folder; see databasePath().
constexpr char DatabaseFileName[] = "kestrelhub";
constexpr char IconFile[] = ":/images/windowstrayicon/windowsWhite.png";
// The installed desktop entry, so task bars and docks show our icon.
constexpr char DesktopFileName[] = "kestrelhub";
// Used twice by a later start: once to wait for the connection and once to wait for its message to
// be written.
constexpr int SingleInstanceConnectTimeoutMs = 500;
// Long enough to read after the capture windows have gone.
constexpr int PasteRefusedNoteMs = 10000;
// 500 × 1024 × 1024 bytes; it fits an int, to which it is narrowed for the profile.
constexpr qint64 HttpCacheBytes = 524288000;
// The engine's GPU code sets this for Mesa once its threads run. Adding a
// variable then moves the C library's environment table under threads that
// read it; set to the same value before any thread, the engine's own write
// finds the table as it is.
constexpr char EngineSetVariable[] = "force_s3tc_enable";
constexpr char EngineSetValue[] = "true";
// Timers run from loadUrl(): settings and hot keys after 3 s, the update check 2 s later (5 s in
// all), the quick-action hot key at 9 s.
constexpr int DelayLoadMs = 3000;
constexpr int CheckUpdateDelayMs = 2000;
constexpr int QuickActionLoadMs = 9000;

} // namespace

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initResources()
{
    // Registers the compiled-in resources, so that ":/" paths such as the icon and the translation
    // catalogues can be read; the constructor calls it before it installs the translations.
    Q_INIT_RESOURCE(resources);
}

void WebApplication::prepareProcess()
{
    // A value already in the environment is left alone; only an unset variable gets the engine's
    // value.
    if (!qEnvironmentVariableIsSet(EngineSetVariable))
        qputenv(EngineSetVariable, EngineSetValue);
    // The constructor sets the same constant identity again, so calling it twice changes nothing.
    setIdentity();
    SpellCheck::prepareDictionaries();
}

void WebApplication::setIdentity()
{
    setApplicationName(QLatin1String(AppName));
    setApplicationVersion(QLatin1String(AppVersion));
    setOrganizationName(QLatin1String(AppName));
    setOrganizationDomain(Endpoints::organizationDomain());
}

WebApplication::WebApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    initResources();
    setIdentity();
    // Closing the last window leaves the process running; it ends only through quit().
    setQuitOnLastWindowClosed(false);
    setDesktopFileName(QLatin1String(DesktopFileName));
    // The session is ending: keep now what quitting keeps; the session
    // manager then ends the process.
    connect(this, &QGuiApplication::commitDataRequest, this, [this] {
        // Windows already deleted are null in their QPointer and are skipped.
        for (const QPointer<MainWindow> &window : qAsConst(m_mainWindows))
            if (window)
                window->saveWindowState();
    });

    preserveUnreadableSettings();
    // Written on every start, so the stored value is the version that last ran.
    writeSetting(Keys::AppCurrentVersion, QLatin1String(AppVersion));
    // Reads the start link and action from the arguments before translations are installed; later
    // starts send theirs to the instance that answers.
    setupSingleInstance();
    installTranslations();
}

WebApplication::~WebApplication()
{
    // Background tasks in the global pool finish first, so none runs against objects deleted
    // below.
    QThreadPool::globalInstance()->waitForDone();
    Popup::deleteAll();
    delete m_screenCapture;
    m_screenCapture = nullptr;
    // data() is null for windows already deleted, and deleting null does nothing.
    for (const QPointer<MainWindow> &window : qAsConst(m_mainWindows))
        delete window.data();
    m_mainWindows.clear();
    // Pop-up windows still open hold pages too, which must go before the
    // web engine's profile does.
    QList<QPointer<PopManager>> popups;
    // Collected as guarded pointers first, so a pop-up deleted by another's deletion is skipped by
    // qDeleteAll.
    for (QWidget *widget : topLevelWidgets())
        if (auto *popup = qobject_cast<PopManager *>(widget))
            popups << popup;
    qDeleteAll(popups);
    // These three have no parent, so nothing else deletes them; the QPointer makes this a no-op
    // when they were never created.
    delete m_downloadManager.data();
    delete m_preferences.data();
    delete m_tasklistSideBar.data();
    // The engine writes out cookies and site data when the profile ends,
    // which must come after every page is gone.
    WebProfile::release();
    // Hot keys are released while the display connection is still there.
    for (GlobalShortcut *shortcut : {m_openSoftwareShortcut, m_screenCaptureShortcut, m_quickActionShortcut})
        delete shortcut;
    // Holds only the session cookies AddCookie() let in.
    delete m_cookieJar;
    m_cookieJar = nullptr;
    if (m_database.isValid())
        m_database.close();
    // The last handle is dropped before removeDatabase(); Qt warns when a connection is removed
    // while still in use.
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

WebApplication *WebApplication::instance()
{
    // Null when there is no application object or it is not a WebApplication.
    return qobject_cast<WebApplication *>(QCoreApplication::instance());
}

QIcon WebApplication::applicationIcon()
{
    return QIcon(QLatin1String(IconFile));
}

// Joined with the platform separator and given native separators throughout, e.g. backslashes on
// Windows.
QString WebApplication::databasePath()
{
    // The local (not roaming) data folder on Windows; the same folder as ever elsewhere.
    return QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                                    QDir::separator() + QLatin1String(DatabaseFileName));
}

void WebApplication::setupSingleInstance()
{
    // Kept for loadUrl(), which uses them when this start becomes the running instance.
    m_startupLink = LaunchLink::linkArgument(arguments());
    m_startupAction = CommandLineActions::parse(arguments()).action;
    const QString name = singleInstanceSocketPath();
    // An empty path means no private folder: neither a server nor a knock is attempted.
    if (name.isEmpty()) {
        qWarning("No private folder for the single-instance socket; running without the single-instance guard.");
        m_unguarded = true;
        return;
    }
    {
        // Scoped so the probe socket is closed before this instance opens its own server.
        QLocalSocket socket;
        socket.connectToServer(name, QIODevice::ReadWrite);
        if (socket.waitForConnected(SingleInstanceConnectTimeoutMs)) {
            // Another instance runs; it runs the action or opens the link
            // this start was given, or else brings its window forward.
            const QString message =
                m_startupAction.isNone() ? m_startupLink : CommandLineActions::toArgument(m_startupAction);
            // With nothing to send, the connection itself is the knock; a message over MaxLength
            // is dropped the same way, and the other instance only brings its window forward.
            if (!message.isEmpty() && message.size() <= LaunchLink::MaxLength)
                sendInstanceMessage(&socket, message, SingleInstanceConnectTimeoutMs);
            return;
        }
    }
    m_localServer = new QLocalServer(this);
    // UserAccessOption limits the socket to this user.
    m_localServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_localServer, &QLocalServer::newConnection, this, &WebApplication::newLocalSocketConnection);
    // Listening fails with AddressInUseError when a file is left at the path.
    if (!m_localServer->listen(name)) {
        // Nobody answered above, so a socket left behind by a killed instance.
        if (m_localServer->serverError() == QAbstractSocket::AddressInUseError) {
            QLocalServer::removeServer(name);
            // Retried once after the stale file is removed; a second failure falls through to the
            // warning.
            if (m_localServer->listen(name))
                return;
        }
        qWarning("Could not create local socket %s.", qPrintable(name));
    }
}

void WebApplication::installTranslations()
{
    // Without Chinese texts, no translator is installed and Qt's own English texts stay.
    if (!showsChineseTexts())
        return;
    // Qt asks the most recently installed translator first, so the application's catalogue is
    // searched before the toolkit's.
    for (const char *file : {TranslationFiles::Toolkit, TranslationFiles::Application}) {
        // Parented to the application, so each translator lives as long as it does.
        auto *translator = new QTranslator(this);
        if (!translator->load(QLatin1String(file)))
            qWarning("Could not load the translation %s", file);
        installTranslator(translator);
    }
}

void WebApplication::initialize()
{
    // Runs after construction and before the first window is made.
    openDatabase();
    configureWebEngine();
}

void WebApplication::openDatabase()
{
    m_database = openApplicationDatabase(databasePath());
    if (m_database.isOpen())
        useWriteAheadLog(m_database);
}

// journal_mode=WAL is stored in the file and outlasts the connection; synchronous=NORMAL holds
// only for this connection, so both run on every open.
void WebApplication::useWriteAheadLog(const QSqlDatabase &database)
{
    // Saving a login or a download's state is one small write each; with the
    // write-ahead log it waits for no disk sync. A crash of the client loses
    // nothing and the file stays whole; a power cut may lose the last writes.
    for (const char *pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"}) {
        QSqlQuery query(database);
        if (!query.exec(QLatin1String(pragma)))
            qWarning("Database: %s", qPrintable(query.lastError().text()));
    }
}

void WebApplication::createTable()
{
    const QString folder = QFileInfo(databasePath()).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        qWarning("Could not create the data folder %s", qPrintable(folder));
    // Opened only when not open already; a failed open logs and leaves the download table
    // uncreated.
    if (!m_database.isOpen() && !m_database.open()) {
        qWarning("Could not open the database %s: %s", qPrintable(databasePath()),
                 qPrintable(m_database.lastError().text()));
        return;
    }
    createDownloadTable();
}

void WebApplication::configureWebEngine()
{
    // These settings are the profile's, so they hold for every page the shared profile shows.
    QWebEngineSettings *settings = WebProfile::instance()->settings();
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    settings->setAttribute(QWebEngineSettings::Accelerated2dCanvasEnabled, false);
    settings->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);

    QWebEngineProfile *profile = WebProfile::instance();
    // E.g. four UI languages give the last three weights 0.75, 0.50 and 0.25.
    profile->setHttpAcceptLanguage(ProfileIdentity::acceptLanguage(QLocale().uiLanguages()));
    // The engine's default agent is read back, its QtWebEngine token removed and the product token
    // and version appended.
    profile->setHttpUserAgent(ProfileIdentity::userAgent(profile->httpUserAgent(), applicationVersion()));
    profile->setHttpCacheMaximumSize(int(HttpCacheBytes));
    profile->clearAllVisitedLinks();
    installUserScripts(profile);
    AutoFillScripts::install(profile);
    // Created after the autofill scripts are installed on the profile.
    m_autoFill = new AutoFill(this);
    SpellCheck::apply(profile);
}

MainWindow *WebApplication::mainWindow()
{
    // Windows deleted since are dropped; if none is left a new one is made, so the result is never
    // null.
    m_mainWindows.removeAll(nullptr);
    if (m_mainWindows.isEmpty())
        newMainWindow();
    // The first entry is the newest window, since newMainWindow() prepends.
    return m_mainWindows.first().data();
}

MainWindow *WebApplication::newMainWindow()
{
    auto *window = new MainWindow;
    // Safe mode puts a bar above every new window; its restart button asks for a normal start and
    // quits.
    if (SafeMode::isActive()) {
        auto *bar = new SafeModeBar(SafeMode::isAfterCrashes(), window);
        // A break puts the bar on a row of its own, below any toolbar already there.
        window->addToolBarBreak(Qt::TopToolBarArea);
        window->addToolBar(Qt::TopToolBarArea, bar);
        connect(bar, &SafeModeBar::restartNormallyRequested, this, [this] {
            // runKestrelhub starts the new process only after the event loop returns and the
            // application object is gone.
            SafeMode::requestNormalRestart();
            quit();
        });
    }
    // Prepended, so mainWindow() and everything using it act on the newest window.
    m_mainWindows.prepend(window);
    window->show();
    return window;
}

void WebApplication::excuteJavaScript(const QString &code)
{
    // mainWindow() never returns null, so the script always runs in the newest window, made if
    // needed.
    if (MainWindow *window = mainWindow())
        window->runScriptOnPage(code);
}

void WebApplication::gotoMessage(const QString &id)
{
    MainWindow *window = mainWindow();
    if (!window)
        return;
    // A minimized window is restored; show() on its own would leave it minimized.
    if (window->windowState() == Qt::WindowMinimized)
        window->showNormal();
    else
        window->show();
    window->activateWindow();
    window->raise();
    // The page's script opens the message with this id; the tray icon is reset afterwards.
    window->runScriptOnPage(PageScripts::gotoMessage(id));
    window->resetTrayIcon();
}

DesktopNotifications *WebApplication::desktopNotifications()
{
    // Created only once, on the session bus, and parented to the application.
    if (!m_desktopNotifications) {
        m_desktopNotifications = new DesktopNotifications(QDBusConnection::sessionBus(), this);
        connect(m_desktopNotifications, &DesktopNotifications::activated, this, &WebApplication::gotoMessage);
        connect(m_desktopNotifications, &DesktopNotifications::soundWanted, this, &playMessageSound);
        // The message is not lost: a pop-up shows it after all.
        connect(m_desktopNotifications, &DesktopNotifications::failed, this,
                [](const DesktopNotifications::Message &message) {
                    // A desktop notification that fails falls back to the client's own pop-up.
                    Popup::create()->showMessage(message.icon, message.title, message.content, message.id);
                });
    }
    return m_desktopNotifications;
}

bool WebApplication::showDesktopNotification(const DesktopNotifications::Message &message)
{
    // False when another style is chosen, so the caller shows the message its own way.
    if (DesktopNotifications::chosenStyle() != DesktopNotifications::Style::Desktop)
        return false;
    return desktopNotifications()->show(message);
}

void WebApplication::clickMessageByMac(const QString &data)
{
    // Same handling as a clicked desktop notification.
    gotoMessage(data);
}

void WebApplication::loadUrl()
{
    applyProxySettings();
    // No window exists when newMainWindow() was not called, and then no page is loaded.
    if (!m_mainWindows.isEmpty()) {
        // A link that leads outside the service makes linkAddress() return empty, and the home
        // page loads instead.
        const QUrl link = m_startupLink.isEmpty() ? QUrl() : linkAddress(m_startupLink);
        if (link.isEmpty())
            mainWindow()->loadHomePage();
        else
            mainWindow()->loadAddress(link);
    }
    QTimer::singleShot(DelayLoadMs, this, &WebApplication::delayLoad);
    // Both delays count from this call; the action below runs at 0 ms, i.e. once the event loop is
    // running.
    QTimer::singleShot(QuickActionLoadMs, this, &WebApplication::loadQuickAction);
    // The window has just been shown: toggling it now would only hide it.
    if (!m_startupAction.isNone() && m_startupAction.kind != CommandLineActions::Kind::ToggleWindow)
        QTimer::singleShot(0, this, [this] { runAction(m_startupAction); });
}

void WebApplication::delayLoad()
{
    // Mode 1 leaves the quick-action hot key out; the 9 s timer from loadUrl() binds it.
    loadSettings(1);
    // Ready before the first message, when messages go to the desktop.
    if (DesktopNotifications::chosenStyle() == DesktopNotifications::Style::Desktop)
        desktopNotifications();
    // Only when the setting was never stored, i.e. on a first run, is starting with the session
    // turned on.
    if (!hasSetting(Keys::IsAutoStart))
        setAutoStart(true);
    // Made now so the task list starts its work before the side bar is first opened.
    tasklistManager();
    if (!isPrivateDeployment())
        QTimer::singleShot(CheckUpdateDelayMs, this, &WebApplication::checkUpdate);
}

void WebApplication::checkUpdate()
{
    // Safe mode leaves the update check out; the user's own check still works.
    if (isPrivateDeployment() || SafeMode::isActive())
        return;
    AppcastUpdater::Instance()->setFeedURL(QUrl(Endpoints::appcastUrl()));
    // Never ends the check; Notify only asks the appcast silently; every other policy goes on to
    // the feed updater.
    switch (UpdatePolicyValue(updatePolicy())) {
    case UpdatePolicyValue::Never:
        return;
    case UpdatePolicyValue::Notify:
        AppcastUpdater::Instance()->CheckForUpdatesSilent();
        return;
    default:
        break;
    }
    if (!m_feedUpdater)
        m_feedUpdater = FeedUpdater::instance();
    // An installer already downloaded is installed silently; otherwise the feed at the content
    // address is checked.
    const QString installer = m_feedUpdater->readyInstallerPath();
    if (!installer.isEmpty())
        m_feedUpdater->installSilently(installer);
    else
        m_feedUpdater->checkForUpdates(Endpoints::contentUrl() + QLatin1String(Endpoints::UpdateFeedPath));
}

void WebApplication::loadSettings(int mode)
{
    loadOpenSoftware();
    loadScreenCutShortcut();
    // Any mode other than 1 (settings saved in the preferences pass 0) binds the quick-action hot
    // key too.
    if (mode != 1)
        loadQuickAction();
    applyFontSettings();
}

void WebApplication::applyFontSettings()
{
    QWebEngineSettings *settings = WebProfile::instance()->settings();
    const std::pair<SettingKey, QWebEngineSettings::FontFamily> families[] = {
        {Keys::StandardFont, QWebEngineSettings::StandardFont},
        {Keys::FantasyFont, QWebEngineSettings::FantasyFont},
        {Keys::SansSerifFont, QWebEngineSettings::SansSerifFont},
        {Keys::SerifFont, QWebEngineSettings::SerifFont},
    };
    for (const auto &[key, family] : families) {
        // The engine's current family is the default, so an unset key leaves that font as it is.
        const QString value = readSetting(QLatin1String(key.group), QLatin1String(key.key),
                                          settings->fontFamily(family))
                                  .toString();
        settings->setFontFamily(family, value);
    }
    settings->setFontSize(QWebEngineSettings::DefaultFontSize, readInt(Keys::DefaultFontSize));
    settings->setFontSize(QWebEngineSettings::MinimumFontSize, readInt(Keys::MinimumFontSize));

    // Turning the setting off leaves pages already shown as they are.
    if (readBool(Keys::EnableFontSetting))
        excuteJavaScript(fontFamilyScript(readSetting(Keys::CurrentFontFamilies).toString()));
}

void WebApplication::AddCookie(const QNetworkCookie &cookie)
{
    const QByteArray name = cookie.name();
    // Only the two session cookies are kept; any other is ignored.
    if (name != Endpoints::SessionCookieName && name != Endpoints::SessionSignatureCookieName)
        return;
    if (!m_cookieJar)
        m_cookieJar = new QNetworkCookieJar(this);
    // Replaces a stored cookie with the same name, domain and path, so a new login overwrites the
    // old.
    m_cookieJar->insertCookie(cookie);
    // A new login: the quick-action list need not wait for its next refresh.
    if (m_tasklistManager)
        m_tasklistManager->sessionChanged();
}

DownloadManager *WebApplication::downloadManager()
{
    // Made on first use with no parent; the destructor deletes it.
    if (!m_downloadManager)
        m_downloadManager = new DownloadManager;
    return m_downloadManager;
}

void WebApplication::showDownloadManager()
{
    DownloadManager *manager = downloadManager();
    manager->show();
    manager->raise();
    manager->activateWindow();
}

Preferences *WebApplication::preferencesDialog()
{
    if (!m_preferences) {
        m_preferences = new Preferences;
        // Saving the preferences reapplies hot keys and fonts through loadSettings(0).
        connect(m_preferences, &Preferences::settingsSaved, this, [this] { loadSettings(0); });
    }
    return m_preferences;
}

void WebApplication::showPreferencesManager()
{
    Preferences *dialog = preferencesDialog();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void WebApplication::checkVersion()
{
    if (isPrivateDeployment()) {
        MessageBox::information(nullptr, QString(), tr("Private deployment doesn't support to check update."));
        return;
    }
    // The automatic check may not have run yet; the appcast's address is
    // needed either way (a moved appcast keeps the address it moved to).
    AppcastUpdater *appcast = AppcastUpdater::Instance();
    // Set only when empty, so an address already set is kept.
    if (appcast->feedURL().isEmpty())
        appcast->setFeedURL(QUrl(Endpoints::appcastUrl()));
    switch (UpdatePolicyValue(updatePolicy())) {
    case UpdatePolicyValue::Never:
        return;
    case UpdatePolicyValue::Notify:
        // The manual check shows its result, unlike the silent automatic one.
        appcast->CheckForUpdatesNotSilent();
        return;
    default:
        break;
    }
    if (!m_feedUpdater)
        m_feedUpdater = FeedUpdater::instance();
    const QString installer = m_feedUpdater->readyInstallerPath();
    // An installer already downloaded is offered for the user to accept; otherwise the appcast is
    // checked visibly.
    if (!installer.isEmpty())
        m_feedUpdater->askAndInstall(installer);
    else
        appcast->CheckForUpdatesNotSilent();
}

// The shortcut is connected when it is created, whether or not the first
// registration succeeds, so a combination freed later still acts.
GlobalShortcut *WebApplication::applyHotKey(GlobalShortcut *shortcut, bool enabled, const QKeySequence &sequence)
{
    // Safe mode grabs no keys; the settings keep what the user chose.
    if (!enabled || SafeMode::isActive()) {
        // A disabled shortcut is kept, not deleted, so enabling it later reuses it; the pointer
        // returned may be null.
        if (shortcut)
            shortcut->setEnabled(false);
        return shortcut;
    }
    if (!shortcut) {
        // Created only when first enabled, and connected at once.
        shortcut = new GlobalShortcut(this);
        connect(shortcut, &GlobalShortcut::activated, this, &WebApplication::shortcutActivated);
    }
    shortcut->setShortcut(sequence);
    shortcut->setEnabled(true);
    return shortcut;
}

namespace
{
// The portal's ids of the three hot keys, named as the command-line actions.
constexpr char ToggleWindowShortcutId[] = "toggle-window";
constexpr char ScreenCaptureShortcutId[] = "screen-capture";
constexpr char QuickActionShortcutId[] = "quick-action";
} // namespace

bool WebApplication::bindPortalShortcuts()
{
    // Off Wayland this returns false and the caller falls back to GlobalShortcut.
    if (!PortalShortcuts::isWaylandSession(QProcessEnvironment::systemEnvironment()))
        return false;
    // Created once; each call after that binds the three keys again, once from each of the three
    // loaders.
    if (!m_portalShortcuts) {
        m_portalShortcuts = new PortalShortcuts(QDBusConnection::sessionBus(), this);
        connect(m_portalShortcuts, &PortalShortcuts::activated, this, &WebApplication::portalShortcutActivated);
    }
    // All three are bound, so the desktop lists them; those switched off
    // do nothing when pressed.
    m_portalShortcuts->bind({
        {QLatin1String(ToggleWindowShortcutId), tr("Show or hide the Kestrelhub window"), openSoftwareKeySequence()},
        {QLatin1String(QuickActionShortcutId), tr("Open the quick-action window"), quickActionKeySequence()},
        {QLatin1String(ScreenCaptureShortcutId), tr("Start a screen capture"), screenCaptureKeySequence()},
    });
    return true;
}

void WebApplication::portalShortcutActivated(const QString &id)
{
    // The enable settings are read at each press, so switching one off needs no rebinding.
    if (id == QLatin1String(ToggleWindowShortcutId) && readBool(Keys::EnableOpenSoftware))
        toggleMainWindow();
    else if (id == QLatin1String(ScreenCaptureShortcutId) && readBool(Keys::EnableScreenShortcut))
        startScreenCapture();
    else if (id == QLatin1String(QuickActionShortcutId) && readBool(Keys::EnableQuickAction))
        toggleQuickAction();
}

void WebApplication::loadOpenSoftware()
{
    // On Wayland no GlobalShortcut is ever created; the portal holds all three keys.
    if (bindPortalShortcuts())
        return;
    m_openSoftwareShortcut = applyHotKey(m_openSoftwareShortcut, readBool(Keys::EnableOpenSoftware),
                                         openSoftwareKeySequence());
}

void WebApplication::loadScreenCutShortcut()
{
    if (bindPortalShortcuts())
        return;
    m_screenCaptureShortcut = applyHotKey(m_screenCaptureShortcut, readBool(Keys::EnableScreenShortcut),
                                          screenCaptureKeySequence());
}

void WebApplication::loadQuickAction()
{
    if (bindPortalShortcuts())
        return;
    m_quickActionShortcut = applyHotKey(m_quickActionShortcut, readBool(Keys::EnableQuickAction),
                                        quickActionKeySequence());
}

void WebApplication::shortcutActivated(GlobalShortcut *shortcut)
{
    // Told apart by pointer; an empty slot is null and never equals the sender.
    if (shortcut == m_openSoftwareShortcut)
        toggleMainWindow();
    else if (shortcut == m_screenCaptureShortcut)
        startScreenCapture();
    else if (shortcut == m_quickActionShortcut)
        toggleQuickAction();
}

void WebApplication::toggleMainWindow()
{
    MainWindow *window = mainWindow();
    if (!window)
        return;
    // Hidden shows maximized, minimized restores, and a visible window is put away and not raised.
    if (window->isHidden()) {
        window->showMaximized();
    } else if (window->isMinimized()) {
        window->showNormal();
    } else {
        window->putAway();
        return;
    }
    window->raise();
    window->activateWindow();
}

void WebApplication::runAction(const CommandLineActions::Action &action)
{
    using Kind = CommandLineActions::Kind;
    using Quiet = CommandLineActions::QuietMode;
    switch (action.kind) {
    case Kind::ToggleWindow:
        toggleMainWindow();
        break;
    case Kind::QuickAction:
        toggleQuickAction();
        break;
    case Kind::ScreenCapture:
        startScreenCapture();
        break;
    case Kind::DoNotDisturb:
        // On and Tomorrow both set quiet hours until tomorrow.
        switch (action.quiet) {
        case Quiet::Off:
            DoNotDisturb().set(DoNotDisturb::Mode::Off);
            break;
        case Quiet::OneHour:
            DoNotDisturb().set(DoNotDisturb::Mode::ForOneHour);
            break;
        case Quiet::On:
        case Quiet::Tomorrow:
            DoNotDisturb().set(DoNotDisturb::Mode::UntilTomorrow);
            break;
        }
        break;
    case Kind::None:
        break;
    }
}

void WebApplication::toggleQuickAction()
{
    TasklistSideBar *sideBar = tasklistSideBar();
    // The same call both opens and closes the side bar.
    if (sideBar->isHidden())
        sideBar->activate();
    else
        sideBar->hide();
}

void WebApplication::gethotkey(int i)
{
    // 1 starts a capture, 0 toggles the main window, and any other value does nothing.
    if (i == 1) {
        startScreenCapture();
        return;
    }
    if (i != 0)
        return;
    MainWindow *window = mainWindow();
    // Unlike toggleMainWindow(), a visible window is hidden rather than put away, and a hidden one
    // is shown without maximizing.
    if (window->windowState() & Qt::WindowMinimized) {
        window->showNormal();
    } else if (window->isHidden()) {
        window->show();
    } else {
        window->hide();
        return;
    }
    window->activateWindow();
    window->raise();
}

TasklistManager *WebApplication::tasklistManager()
{
    // cookieJar() is asked each time it is needed, so session cookies stored later by AddCookie()
    // are seen.
    if (!m_tasklistManager)
        m_tasklistManager = new TasklistManager(this, [this] { return cookieJar(); });
    return m_tasklistManager;
}

TasklistSideBar *WebApplication::tasklistSideBar()
{
    if (!m_tasklistSideBar) {
        // Has no parent; the destructor deletes it after the main windows.
        m_tasklistSideBar = new TasklistSideBar(tasklistManager());
        connect(m_tasklistSideBar, &TasklistSideBar::runScript, this, &WebApplication::excuteJavaScript);
        connect(m_tasklistSideBar, &TasklistSideBar::showMainWindow, this, [this] {
            if (MainWindow *window = mainWindow()) {
                window->showMaximized();
                window->raise();
                window->activateWindow();
            }
        });
    }
    return m_tasklistSideBar;
}

void WebApplication::launchScreenshot()
{
    // Captures start through startScreenCapture().
}

void WebApplication::startScreenCapture()
{
    if (!m_screenCapture) {
        // Created once, on the session bus; each finished capture goes to pasteScreenShot().
        m_screenCapture = new ScreenCapture(ScreenCapture::defaultSource(), QDBusConnection::sessionBus(), this);
        connect(m_screenCapture, &ScreenCapture::finished, this, &WebApplication::pasteScreenShot);
    }
    m_screenCapture->start();
}

// The picture lands where the page's caret is, when that is the service's
// page; anywhere else it stays on the clipboard and the window says so.
void WebApplication::pasteScreenShot(const QPixmap &pixmap)
{
    // The clipboard comes first, so the picture is there even when no page can take it.
    clipboard()->setPixmap(pixmap);
    MainWindow *window = mainWindow();
    WebView *view = window ? window->currentWebView() : nullptr;
    if (!view)
        return;
    // The paste answers later; the guard keeps the callback from touching a window deleted in
    // between.
    QPointer<MainWindow> guarded(window);
    ServicePaste::paste(view->page(), [guarded] {
        if (guarded)
            guarded->showStatusMessage(tr("The screenshot was not pasted into this page because it is not "
                                          "Kestrelhub's. The picture is on the clipboard."),
                                       PasteRefusedNoteMs);
    });
}

void WebApplication::newLocalSocketConnection()
{
    // A second start knocks, and may send the action or the link it was given.
    if (QLocalSocket *socket = m_localServer->nextPendingConnection()) {
        // Parented to the application; lines longer than MaxLength are not accepted.
        auto *reader = new InstanceMessageReader(socket, LaunchLink::MaxLength, this);
        connect(reader, &InstanceMessageReader::lineReceived, this, &WebApplication::handleInstanceMessage);
        // A start that connects and sends nothing only brings the window forward.
        connect(reader, &InstanceMessageReader::endedWithoutLine, this, &WebApplication::bringMainWindowForward);
    }
}

void WebApplication::bringMainWindowForward()
{
    MainWindow *window = mainWindow();
    // Always shown maximized, whatever state the window was in.
    window->showMaximized();
    window->activateWindow();
    window->raise();
}

void WebApplication::handleInstanceMessage(const QString &line)
{
    const CommandLineActions::Action action = CommandLineActions::fromArgument(line);
    // An action is tried first; a line counts as a link only when linkArgument() picks it out
    // unchanged, and anything else only brings the window forward.
    if (!action.isNone())
        runAction(action);
    else if (LaunchLink::linkArgument({QString(), line}) == line)
        openLink(line);
    else
        bringMainWindowForward();
}

QUrl WebApplication::linkAddress(const QString &link) const
{
    const QUrl address = LaunchLink::serviceAddress(link, QUrl(homePageUrl()));
    // The logged link is cut to 200 characters and percent-encoded apart from ":/?=&#", so line
    // breaks and control characters become %XX and the log entry stays on one line.
    if (address.isEmpty())
        qWarning("Refused a link that leads outside the service: %s",
                 link.left(200).toUtf8().toPercentEncoding(":/?=&#").constData());
    return address;
}

void WebApplication::openLink(const QString &link)
{
    const QUrl address = linkAddress(link);
    // A link refused by linkAddress() changes nothing, not even the window.
    if (address.isEmpty())
        return;
    MainWindow *window = mainWindow();
    window->loadAddress(address);
    window->showMaximized();
    window->activateWindow();
    window->raise();
}
