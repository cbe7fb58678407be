#include "shell/mainwindow.h"

#include "app/webapplication.h"
#include "network/webrequestinterceptor.h"
#include "settings/settings.h"
#include "shell/webpage.h"
#include "shell/webview.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QWebEngineProfile>

bool trayShowsUnread = false;

namespace {

constexpr char WindowTitle[] = "Kestrelhub";
constexpr char NormalTrayIcon[] = ":/images/windowstrayicon/windowsWhite.png";

} // namespace

MainWindow::MainWindow(QWidget *parent) : BaseWindow(parent)
{
    setToolButtonStyle(Qt::ToolButtonFollowStyle);
    setWindowIcon(WebApplication::applicationIcon());
    setWindowTitle(QLatin1String(WindowTitle));
    restoreWindowGeometry();

    auto *interceptor = new WebUrlRequestInterceptor(this);
    QWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(interceptor);

    if (isSingleViewMode())
        createSingleView();

    applyMenuBarSetting();
    createTrayIcon();
}

MainWindow::~MainWindow()
{
    writeSetting(Keys::MainWindowGeometry, saveGeometry());
}

QRect MainWindow::defaultGeometry(const QRect &available)
{
    const int width = int(available.width() * 0.9);
    const int height = int(available.height() * 0.9);
    return QRect((available.width() - width) / 2, (available.height() - height) / 2, width, height);
}

void MainWindow::restoreWindowGeometry()
{
    if (restoreGeometry(readSetting(Keys::MainWindowGeometry).toByteArray()))
        return;
    const QRect geometry = defaultGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    resize(geometry.size());
    move(geometry.topLeft());
}

void MainWindow::createSingleView()
{
    m_webView = new WebView(this, this);
    m_webView->setPage(new WebPage(QWebEngineProfile::defaultProfile(), m_webView));
    connect(m_webView, &WebView::titleChanged, this, &MainWindow::handleWebViewTitleChanged);
    connect(m_webView, &WebView::fullScreenRequested, this, &MainWindow::setFullScreenMode);
    setCentralWidget(m_webView);
}

void MainWindow::createTrayIcon()
{
    m_trayIcon = new QSystemTrayIcon(this);
    m_trayIcon->setIcon(QIcon(QLatin1String(NormalTrayIcon)));
    m_trayIcon->setToolTip(QLatin1String(WindowTitle));
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, &MainWindow::iconActivated);
    m_trayIcon->setVisible(true);
}

WebView *MainWindow::currentWebView() const
{
    return m_webView;
}

void MainWindow::loadHomePage()
{
    const QUrl home(homePageUrl());
    if (m_webView) {
        m_webView->load(home);
        m_webView->setFocus();
        show();
    }
}

void MainWindow::runScriptOnPage(const QString &code)
{
    if (WebView *view = currentWebView())
        view->page()->runJavaScript(code);
}

void MainWindow::resetTrayIcon()
{
    if (trayShowsUnread && m_trayIcon) {
        m_trayIcon->setIcon(QIcon(QLatin1String(NormalTrayIcon)));
        trayShowsUnread = false;
    }
}

void MainWindow::iconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger) {
        if (windowState() == Qt::WindowMinimized)
            showNormal();
        else
            showMaximized();
        raise();
        activateWindow();
    }
    resetTrayIcon();
}

void MainWindow::exitApp()
{
    QCoreApplication::quit();
}

void MainWindow::showFromCommandH()
{
    setWindowFlag(Qt::WindowStaysOnTopHint, !windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    show();
    raise();
    activateWindow();
}

void MainWindow::showDownload()
{
    khApp->showDownloadManager();
}

void MainWindow::handleWebViewTitleChanged(const QString &title)
{
    setWindowTitle(title.isEmpty() ? QLatin1String(WindowTitle) : title);
    resetTrayIcon();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (readBool(Keys::IsQuitWhenClose)) {
        exitApp();
        return;
    }
    event->ignore();
    hide();
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange) {
        const Qt::WindowStates state = windowState();
        if (state.testFlag(Qt::WindowMaximized) && state.testFlag(Qt::WindowMinimized))
            setWindowState(state & ~Qt::WindowMaximized);
    } else if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        resetTrayIcon();
    }
    BaseWindow::changeEvent(event);
}
