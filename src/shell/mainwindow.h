#pragma once

#include "shell/basewindow.h"

#include <QSystemTrayIcon>
#include <QWebEnginePage>

class MainMenu;
class QMenu;
class QProgressBar;
class QStatusBar;
class QToolBar;
class QToolButton;
class TabWidget;
class UrlLineEdit;
class WebView;

// Set while the tray icon shows unread messages; cleared by resetTrayIcon().
extern bool trayShowsUnread;

// The client's one top-level window: the service in a single view (or, when
// the settings ask for it, in tabs), the tray icon, and what closing means.
class MainWindow : public BaseWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    WebView *currentWebView() const override;
    void loadHomePage() override;
    // Loads the address in the single view, or in the current tab.
    void loadAddress(const QUrl &url);
    SuperMainMenu *superMainMenu() const override { return m_superMenu; }
    // The tabs, in the tabbed modes; null in single-view mode.
    TabWidget *tabWidget() const { return m_tabWidget; }
    bool hasTabs() const override { return m_tabWidget != nullptr; }

    // Runs script in the current page; no result is awaited.
    void runScriptOnPage(const QString &code);
    // A short note in a status line at the bottom of the window, which goes
    // away with the note after `timeoutMs`.
    void showStatusMessage(const QString &text, int timeoutMs);
    void resetTrayIcon();
    // What the window keeps across runs (its geometry).
    void saveWindowState();
    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }
    // Out of the way: hidden to the tray, or minimised where no tray is
    // there to bring it back from (it may come and go while we run).
    void putAway();
    static bool trayAvailable();

    // The geometry a first start uses: 90 % of the available area, centred.
    static QRect defaultGeometry(const QRect &available);

public slots:
    void iconActivated(QSystemTrayIcon::ActivationReason reason);
    void exitApp() override;
    void showFromCommandH();
    void showDownload();
    void ShowSetting();

private slots:
    void handleWebViewTitleChanged(const QString &title);
    void handleWebViewLoadProgress(int progress);
    void handleWebViewUrlChanged(const QUrl &url);
    void handleWebViewIconChanged(const QIcon &icon);
    void handleWebActionEnabledChanged(QWebEnginePage::WebAction action, bool enabled);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restoreWindowGeometry();
    void createSingleView();
    void createTabbedLayout();
    QToolBar *createNavigationToolBar();
    void createSuperMenu();
    void createTrayIcon();
    void keepQuitReachable();

    QSystemTrayIcon *m_trayIcon = nullptr;
    WebView *m_webView = nullptr;
    TabWidget *m_tabWidget = nullptr;
    MainMenu *m_mainMenu = nullptr;
    SuperMainMenu *m_superMenu = nullptr;
    UrlLineEdit *m_urlLineEdit = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QAction *m_backAction = nullptr;
    QAction *m_forwardAction = nullptr;
    QAction *m_stopAction = nullptr;
    QAction *m_reloadAction = nullptr;
    QAction *m_stopReloadAction = nullptr;
    QMenu *m_mainMenuPopup = nullptr;
    QToolButton *m_mainMenuButton = nullptr;
    // Owned here only while no tool bar area holds it (tabs-only mode).
    QToolBar *m_detachedToolBar = nullptr;
    QStatusBar *m_statusLine = nullptr;
};
