#include "app/webapplication.h"

#include "app/applicationdatabase.h"
#include "app/messagebox.h"
#include "app/profileidentity.h"
#include "app/singleinstance.h"
#include "bridge/fontscript.h"
#include "bridge/pagescripts.h"
#include "bridge/userscripts.h"
#include "downloads/downloaditemstore.h"
#include "downloads/downloadmanager.h"
#include "network/proxysettings.h"
#include "notify/popup.h"
#include "settings/buildconfig.h"
#include "settings/endpoints.h"
#include "settings/settings.h"
#include "shell/mainwindow.h"
#include "shell/popmanager.h"
#include "shell/webview.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QNetworkCookieJar>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <QTranslator>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {

constexpr char AppName[] = "Kestrelhub";
constexpr char AppVersion[] = KH_APP_VERSION; // the project version in CMakeLists.txt
constexpr char DatabaseFileName[] = "kestrelhub";
constexpr char QtTranslationFile[] = ":/resource/qt_zh_CN.qm";
constexpr char AppTranslationFile[] = ":/resource/app_zh_CN.qm";
constexpr char IconFile[] = ":/images/windowstrayicon/windowsWhite.png";
constexpr int SingleInstanceConnectTimeoutMs = 500;
constexpr qint64 HttpCacheBytes = 524288000;
constexpr int DelayLoadMs = 3000;

// The single-instance socket sits in a folder of the user's own (mode 0700),
// so other users can neither reach nor squat it; empty when there is none.
QString singleInstanceSocketPath()
{
    const QString folder = SingleInstance::socketFolder(
        QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), QDir::tempPath());
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QCoreApplication::applicationName();
}

} // namespace

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

WebApplication::WebApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    initResources();
    setApplicationName(QLatin1String(AppName));
    setApplicationVersion(QLatin1String(AppVersion));
    setOrganizationName(QLatin1String(AppName));
    setOrganizationDomain(Endpoints::organizationDomain());
    setQuitOnLastWindowClosed(false);
    // The session is ending: keep now what quitting keeps; the session
    // manager then ends the process.
    connect(this, &QGuiApplication::commitDataRequest, this, [this] {
        for (const QPointer<MainWindow> &window : qAsConst(m_mainWindows))
            if (window)
                window->saveWindowState();
    });

    preserveUnreadableSettings();
    writeSetting(Keys::AppCurrentVersion, QLatin1String(AppVersion));
    setupSingleInstance();
    installTranslations();
}

WebApplication::~WebApplication()
{
    QThreadPool::globalInstance()->waitForDone();
    Popup::deleteAll();
    for (const QPointer<MainWindow> &window : qAsConst(m_mainWindows))
        delete window.data();
    m_mainWindows.clear();
    // Pop-up windows still open hold pages too, which must go before the
    // web engine's profile does.
    QList<QPointer<PopManager>> popups;
    for (QWidget *widget : topLevelWidgets())
        if (auto *popup = qobject_cast<PopManager *>(widget))
            popups << popup;
    qDeleteAll(popups);
    delete m_downloadManager.data();
    delete m_cookieJar;
    m_cookieJar = nullptr;
    if (m_database.isValid())
        m_database.close();
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

WebApplication *WebApplication::instance()
{
    return qobject_cast<WebApplication *>(QCoreApplication::instance());
}

QIcon WebApplication::applicationIcon()
{
    return QIcon(QLatin1String(IconFile));
}

QString WebApplication::databasePath()
{
    // The local (not roaming) data folder on Windows; the same folder as ever elsewhere.
    return QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DataLocation) +
                                    QDir::separator() + QLatin1String(DatabaseFileName));
}

void WebApplication::setupSingleInstance()
{
    const QString name = singleInstanceSocketPath();
    if (name.isEmpty()) {
        qWarning("No private folder for the single-instance socket; running without the single-instance guard.");
        m_unguarded = true;
        return;
    }
    {
        QLocalSocket socket;
        socket.connectToServer(name, QIODevice::ReadWrite);
        if (socket.waitForConnected(SingleInstanceConnectTimeoutMs))
            return; // another instance runs; it brings its window forward
    }
    m_localServer = new QLocalServer(this);
    m_localServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_localServer, &QLocalServer::newConnection, this, &WebApplication::newLocalSocketConnection);
    if (!m_localServer->listen(name)) {
        // Nobody answered above, so a socket left behind by a killed instance.
        if (m_localServer->serverError() == QAbstractSocket::AddressInUseError) {
            QLocalServer::removeServer(name);
            if (m_localServer->listen(name))
                return;
        }
        qWarning("Could not create local socket %s.", qPrintable(name));
    }
}

void WebApplication::installTranslations()
{
    const int language = readInt(Keys::CurrentLanguage);
    const bool chinese = (isChineseSystemLocale() || language == int(UiLanguage::Chinese)) &&
                         language != int(UiLanguage::English);
    if (!chinese)
        return;
    for (const char *file : {QtTranslationFile, AppTranslationFile}) {
        auto *translator = new QTranslator(this);
        if (!translator->load(QLatin1String(file)))
            qWarning("Could not load the translation %s", file);
        installTranslator(translator);
    }
}

void WebApplication::initialize()
{
    openDatabase();
    configureWebEngine();
}

void WebApplication::openDatabase()
{
    m_database = openApplicationDatabase(databasePath());
}

void WebApplication::createTable()
{
    const QString folder = QFileInfo(databasePath()).absolutePath();
    if (!QDir().mkpath(folder))
        qWarning("Could not create the data folder %s", qPrintable(folder));
    if (!m_database.isOpen() && !m_database.open()) {
        qWarning("Could not open the database %s: %s", qPrintable(databasePath()),
                 qPrintable(m_database.lastError().text()));
        return;
    }
    createDownloadTable();
}

void WebApplication::configureWebEngine()
{
    QWebEngineSettings *settings = QWebEngineSettings::globalSettings();
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    settings->setAttribute(QWebEngineSettings::Accelerated2dCanvasEnabled, false);
    settings->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);

    QWebEngineProfile *profile = QWebEngineProfile::defaultProfile();
    profile->setHttpAcceptLanguage(ProfileIdentity::acceptLanguage(QLocale().uiLanguages()));
    profile->setHttpUserAgent(ProfileIdentity::userAgent(profile->httpUserAgent(), applicationVersion()));
    profile->setHttpCacheMaximumSize(int(HttpCacheBytes));
    profile->clearAllVisitedLinks();
    installUserScripts(profile);
}

MainWindow *WebApplication::mainWindow()
{
    m_mainWindows.removeAll(nullptr);
    if (m_mainWindows.isEmpty())
        newMainWindow();
    return m_mainWindows.first().data();
}

MainWindow *WebApplication::newMainWindow()
{
    auto *window = new MainWindow;
    m_mainWindows.prepend(window);
    window->show();
    return window;
}

void WebApplication::excuteJavaScript(const QString &code)
{
    if (MainWindow *window = mainWindow())
        window->runScriptOnPage(code);
}

void WebApplication::gotoMessage(const QString &id)
{
    MainWindow *window = mainWindow();
    if (!window)
        return;
    if (window->windowState() == Qt::WindowMinimized)
        window->showNormal();
    else
        window->show();
    window->activateWindow();
    window->raise();
    window->runScriptOnPage(PageScripts::gotoMessage(id));
    window->resetTrayIcon();
}

void WebApplication::clickMessageByMac(const QString &data)
{
    gotoMessage(data);
}

void WebApplication::loadUrl()
{
    applyProxySettings();
    if (!m_mainWindows.isEmpty())
        mainWindow()->loadHomePage();
    QTimer::singleShot(DelayLoadMs, this, &WebApplication::delayLoad);
}

void WebApplication::delayLoad()
{
    loadSettings(1);
    if (!hasSetting(Keys::IsAutoStart))
        setAutoStart(true);
}

void WebApplication::loadSettings(int mode)
{
    Q_UNUSED(mode)
    applyFontSettings();
}

void WebApplication::applyFontSettings()
{
    QWebEngineSettings *settings = QWebEngineSettings::globalSettings();
    const std::pair<SettingKey, QWebEngineSettings::FontFamily> families[] = {
        {Keys::StandardFont, QWebEngineSettings::StandardFont},
        {Keys::FantasyFont, QWebEngineSettings::FantasyFont},
        {Keys::SansSerifFont, QWebEngineSettings::SansSerifFont},
        {Keys::SerifFont, QWebEngineSettings::SerifFont},
    };
    for (const auto &[key, family] : families) {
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
    if (name != Endpoints::SessionCookieName && name != Endpoints::SessionSignatureCookieName)
        return;
    if (!m_cookieJar)
        m_cookieJar = new QNetworkCookieJar(this);
    m_cookieJar->insertCookie(cookie);
}

DownloadManager *WebApplication::downloadManager()
{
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

void WebApplication::showPreferencesManager()
{
    // The preferences dialog is not part of this build yet.
}

void WebApplication::checkVersion()
{
    if (isPrivateDeployment()) {
        MessageBox::information(nullptr, QString(), tr("Private deployment doesn't support to check update."));
        return;
    }
    // The update checks by policy arrive with the updaters.
}

void WebApplication::loadScreenCutShortcut()
{
    // Registers the screen-capture hot key once global hot keys exist.
}

void WebApplication::loadQuickAction()
{
    // Registers the quick-action hot key once global hot keys exist.
}

void WebApplication::startScreenCapture()
{
    // Starts a capture once the screenshot tool exists.
}

void WebApplication::newLocalSocketConnection()
{
    // The second instance only knocks; nothing is read.
    delete m_localServer->nextPendingConnection();
    MainWindow *window = mainWindow();
    window->showMaximized();
    window->activateWindow();
    window->raise();
}
