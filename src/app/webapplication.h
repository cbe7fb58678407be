#pragma once

#include <QApplication>
#include <QList>
#include <QNetworkCookie>
#include <QPointer>
#include <QSqlDatabase>

class DownloadManager;
class MainWindow;
class QLocalServer;
class QNetworkCookieJar;
class QWebEngineProfile;

// The application object: start-up, the single-instance guard, and the hub
// through which every part reaches the main window and the shared services.
class WebApplication : public QApplication
{
    Q_OBJECT

public:
    WebApplication(int &argc, char **argv);
    ~WebApplication() override;

    static WebApplication *instance();
    static QIcon applicationIcon();
    // The file that holds the download records and the saved passwords.
    static QString databasePath();

    // Also true when no private folder could hold the single-instance guard.
    bool isPrimaryInstance() const { return m_localServer != nullptr || m_unguarded; }
    // Database, web engine profile and user scripts; run once by the primary instance.
    void initialize();
    // The newest live main window; creates and shows one when there is none.
    MainWindow *mainWindow();
    QNetworkCookieJar *cookieJar() const { return m_cookieJar; }
    // Created on first use, and again after it was destroyed.
    DownloadManager *downloadManager();
    // Re-applies fonts (and, later, hot keys) from the settings. mode 1 is the
    // delayed start-up step; 0 comes from the preferences.
    void loadSettings(int mode);
    void startScreenCapture();
    // Brings the main window forward and lets the web app open the message.
    void gotoMessage(const QString &id);

public slots:
    MainWindow *newMainWindow();
    void excuteJavaScript(const QString &code);
    void loadUrl();
    void delayLoad();
    void createTable();
    void AddCookie(const QNetworkCookie &cookie);
    void showDownloadManager();
    void showPreferencesManager();
    void checkVersion();
    void loadScreenCutShortcut();
    void loadQuickAction();
    void clickMessageByMac(const QString &data);

private slots:
    void newLocalSocketConnection();

private:
    void setupSingleInstance();
    void installTranslations();
    void openDatabase();
    void configureWebEngine();
    void applyFontSettings();

    QNetworkCookieJar *m_cookieJar = nullptr;
    QPointer<DownloadManager> m_downloadManager;
    QLocalServer *m_localServer = nullptr;
    bool m_unguarded = false;
    QList<QPointer<MainWindow>> m_mainWindows;
    QSqlDatabase m_database;
};

#define khApp (WebApplication::instance())
