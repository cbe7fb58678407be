/*
 * Builds a separate top-level window for a page opened as a new window: its own menus, its own
 * view and page on the shared profile, and a size taken from the primary screen. The window closes
 * when its page asks to close or when its first navigation is refused, and it then deletes itself.
 */
#include "shell/popmanager.h"

#include "app/webapplication.h"
#include "settings/settings.h"
#include "shell/supermainmenu.h"
#include "shell/webpage.h"
#include "shell/webprofile.h"
#include "shell/webview.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QWebEngineProfile>

namespace {

constexpr char WindowTitle[] = "Kestrelhub";

} // namespace

PopManager::PopManager(QWidget *parent) : BaseWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_isPopup = true;
    setWindowIcon(WebApplication::applicationIcon());
    setWindowTitle(QLatin1String(WindowTitle));
    m_superMenu = new SuperMainMenu(this, this);
    m_superMenu->createMenus();
    m_superMenu->attachToMenuBar(menuBar());

    // With an available area of 1920 by 1080, the window is 1280 by 720 at (320, 180).
    const QRect geometry = defaultGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    resize(geometry.size());
    move(geometry.topLeft());

    m_webView = new WebView(this, this);
    auto *page = new WebPage(WebProfile::instance(), m_webView);
    m_webView->setPage(page);
    // Login and OAuth pages close their own window when they are done; a
    // window whose address was refused (or went to the system's browser)
    // would stay empty. Queued: the page is still inside its own call.
    connect(page, &QWebEnginePage::windowCloseRequested, this, &PopManager::close, Qt::QueuedConnection);
    connect(page, &WebPage::firstNavigationRefused, this, &PopManager::close, Qt::QueuedConnection);
    // The window's title follows the page's title.
    connect(m_webView, &WebView::titleChanged, this, &PopManager::webTitleChanged);
    connect(m_webView, &WebView::fullScreenRequested, this, &PopManager::setFullScreenMode);
    setCentralWidget(m_webView);
    show();
}

QRect PopManager::defaultGeometry(const QRect &available)
{
    // Dividing by 1.5 gives two thirds of each side, and the window is centred in what is left.
    const int width = int(available.width() / 1.5);
    const int height = int(available.height() / 1.5);
    return QRect((available.width() - width) / 2, (available.height() - height) / 2, width, height);
}

void PopManager::loadHomePage()
{
    m_webView->load(QUrl(homePageUrl()));
}

void PopManager::exitApp()
{
    // Closes only this window, not the application.
    close();
}

void PopManager::webTitleChanged(const QString &title)
{
    setWindowTitle(title);
}
