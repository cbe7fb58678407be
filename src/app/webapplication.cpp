#include "app/webapplication.h"

#include "app/instancemessage.h"
#include "app/launchlink.h"
#include "app/messagebox.h"
#include "app/singleinstance.h"
#include "app/profileidentity.h"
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
#include "shell/spellcheck.h"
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
// The installed desktop entry, so task bars and docks show our icon.
constexpr char DesktopFileName[] = "kestrelhub";
constexpr int SingleInstanceConnectTimeoutMs = 500;
constexpr qint64 HttpCacheBytes = 524288000;
constexpr int DelayLoadMs = 3000;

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
    setDesktopFileName(QLatin1String(DesktopFileName));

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
    return QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                                    QDir::separator() + QLatin1String(DatabaseFileName));
}

void WebApplication::setupSingleInstance()
{
    const QString name = singleInstanceSocketPath();
    {
        QLocalSocket socket;
        socket.connectToServer(name, QIODevice::ReadWrite);
        if (socket.waitForConnected(SingleInstanceConnectTimeoutMs)) {
            // Another instance runs; it brings its window forward and opens
            // the link this start was given, if any.
            const QString link = LaunchLink::linkArgument(arguments());
            if (!link.isEmpty() && link.size() <= LaunchLink::MaxLength)
                sendInstanceMessage(&socket, link, SingleInstanceConnectTimeoutMs);
            return;
        }
    }
    m_startupLink = LaunchLink::linkArgument(arguments());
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
    m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    const QString path = databasePath();
    m_database.setDatabaseName(path);
    if (QFileInfo::exists(path)) {
        if (!m_database.open()) {
            qWarning("Could not open the database %s: %s", qPrintable(path),
                     qPrintable(m_database.lastError().text()));
        } else if (QSqlQuery check(QStringLiteral("SELECT count(*) FROM sqlite_master"), m_database);
                   check.lastError().isValid()) {
            // SQLite opens any file; a damaged or foreign one shows at the first read.
            qWarning("The database %s cannot be read: %s", qPrintable(path), qPrintable(check.lastError().text()));
        }
    } else {
        createTable();
    }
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
    SpellCheck::apply(profile);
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
    if (!m_mainWindows.isEmpty()) {
        const QUrl link = m_startupLink.isEmpty() ? QUrl() : linkAddress(m_startupLink);
        if (link.isEmpty())
            mainWindow()->loadHomePage();
        else
            mainWindow()->loadAddress(link);
    }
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
    // A second start knocks, and may send the link it was given.
    if (QLocalSocket *socket = m_localServer->nextPendingConnection()) {
        auto *reader = new InstanceMessageReader(socket, LaunchLink::MaxLength, this);
        connect(reader, &InstanceMessageReader::lineReceived, this, &WebApplication::openLink);
    }
    MainWindow *window = mainWindow();
    window->showMaximized();
    window->activateWindow();
    window->raise();
}

QUrl WebApplication::linkAddress(const QString &link) const
{
    const QUrl address = LaunchLink::serviceAddress(link, QUrl(homePageUrl()));
    if (address.isEmpty())
        qWarning("Refused a link that leads outside the service: %s",
                 link.left(200).toUtf8().toPercentEncoding(":/?=&#").constData());
    return address;
}

void WebApplication::openLink(const QString &link)
{
    const QUrl address = linkAddress(link);
    if (address.isEmpty())
        return;
    MainWindow *window = mainWindow();
    window->loadAddress(address);
    window->showMaximized();
    window->activateWindow();
    window->raise();
}
