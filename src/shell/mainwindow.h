#pragma once

#include "shell/basewindow.h"

#include <QSystemTrayIcon>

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

    // Runs script in the current page; no result is awaited.
    void runScriptOnPage(const QString &code);
    void resetTrayIcon();
    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }

    // The geometry a first start uses: 90 % of the available area, centred.
    static QRect defaultGeometry(const QRect &available);

public slots:
    void iconActivated(QSystemTrayIcon::ActivationReason reason);
    void exitApp() override;
    void showFromCommandH();
    void showDownload();

private slots:
    void handleWebViewTitleChanged(const QString &title);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restoreWindowGeometry();
    void createSingleView();
    void createTrayIcon();

    QSystemTrayIcon *m_trayIcon = nullptr;
    WebView *m_webView = nullptr;
};
