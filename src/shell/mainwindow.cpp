/*
 * Builds the client's main window in one of two shapes: a single web view, or tabs with a
 * navigation toolbar that is placed on the window only in browser mode. Signals from the tab
 * widget flow into the handlers that update the title, the address field, the progress bar and the
 * back, forward, stop and reload actions. A super menu shared between windows feeds both the menu
 * bar and the tray icon. Closing the window either quits, hides it to the tray or minimizes it,
 * depending on the setting and on whether a tray exists.
 */
#include "shell/mainwindow.h"

#include "app/webapplication.h"
#include "bridge/pagescripts.h"
#include "network/webrequestinterceptor.h"
#include "settings/settings.h"
#include "shell/mainmenu.h"
#include "shell/offlinepage.h"
#include "shell/supermainmenu.h"
#include "shell/tabwidget.h"
#include "shell/urllineedit.h"
#include "shell/linkpolicy.h"
#include "shell/webpage.h"
#include "shell/webprofile.h"
#include "shell/webview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QUrl>
#include <QWebEngineProfile>

// Whether the tray shows its unread icon; resetTrayIcon restores the normal icon and clears this
// flag only while it is true.
bool trayShowsUnread = false;

namespace {

constexpr char WindowTitle[] = "Kestrelhub";
constexpr char NormalTrayIcon[] = ":/images/windowstrayicon/windowsWhite.png";
constexpr char DefaultFavIcon[] = ":/images/toolbar/defaulticon.png";
constexpr char BackIcon[] = ":/images/toolbar/go-previous.png";
constexpr char ForwardIcon[] = ":/images/toolbar/go-next.png";
constexpr char StopIcon[] = ":/images/toolbar/process-stop.png";
constexpr char ReloadIcon[] = ":/images/toolbar/view-refresh.png";
constexpr char MainMenuIcon[] = ":/images/toolbar/navigation-supermenu.png";
constexpr char MainMenuButtonName[] = "navigation-button-supermenu";
// The bar is squeezed to one pixel high, so this style shows it as a thin red line under the
// toolbar.
constexpr char ProgressBarStyle[] = "QProgressBar {border: 0px } QProgressBar::chunk { background-color: red; }";

} // namespace

MainWindow::MainWindow(QWidget *parent) : BaseWindow(parent)
{
    setToolButtonStyle(Qt::ToolButtonFollowStyle);
    setWindowIcon(WebApplication::applicationIcon());
    setWindowTitle(QLatin1String(WindowTitle));
    restoreWindowGeometry();

    // Installed on the shared profile before any view is made, so the first page's requests
    // already pass through it.
    auto *interceptor = new WebUrlRequestInterceptor(this);
    WebProfile::instance()->setUrlRequestInterceptor(interceptor);

    // The mode is read once here; the window keeps the shape it was built with.
    if (isSingleViewMode())
        createSingleView();
    else
        createTabbedLayout();

    createSuperMenu();
    // applyMenuBarSetting runs before keepQuitReachable, so without a tray the menu bar is shown
    // even when the setting hides it.
    applyMenuBarSetting();
    createTrayIcon();
    keepQuitReachable();
}

MainWindow::~MainWindow()
{
    // The tabs go away after this object; their last signals must not reach it.
    if (m_tabWidget)
        m_tabWidget->disconnect(this);
    // Set only when the toolbar was kept off the window, in which case the window never took
    // ownership of it.
    delete m_detachedToolBar;
    // Written each time the window is destroyed, so the next start restores its last size and
    // position.
    saveWindowState();
}

void MainWindow::saveWindowState()
{
    writeSetting(Keys::MainWindowGeometry, saveGeometry());
}

QRect MainWindow::defaultGeometry(const QRect &available)
{
    const int width = int(available.width() * 0.9);
    const int height = int(available.height() * 0.9);
    // Takes 90% of each side, centred: for an available 1920×1080 this gives 1728×972 at (96, 54).
    return QRect((available.width() - width) / 2, (available.height() - height) / 2, width, height);
}

void MainWindow::restoreWindowGeometry()
{
    // restoreGeometry fails on an empty or unreadable value, as on first start, and the default
    // geometry then applies.
    if (restoreGeometry(readSetting(Keys::MainWindowGeometry).toByteArray()))
        return;
    const QRect geometry = defaultGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    resize(geometry.size());
    move(geometry.topLeft());
}

void MainWindow::createSingleView()
{
    m_webView = new WebView(this, this);
    m_webView->setPage(new WebPage(WebProfile::instance(), m_webView));
    connect(m_webView, &WebView::titleChanged, this, &MainWindow::handleWebViewTitleChanged);
    connect(m_webView, &WebView::fullScreenRequested, this, &MainWindow::setFullScreenMode);
    new OfflinePage(m_webView);
    setCentralWidget(m_webView);
}

void MainWindow::createTabbedLayout()
{
    m_tabWidget = new TabWidget(this, this);
    m_urlLineEdit = new UrlLineEdit(this);
    m_progressBar = new QProgressBar(this);

    QToolBar *toolBar = createNavigationToolBar();
    // Without browser mode the toolbar is still built, because the handlers update its actions and
    // address field, but it stays off the window; Ctrl+T and Ctrl+W then come from window
    // shortcuts instead.
    if (isBrowserEnabled()) {
        addToolBar(toolBar);
    } else {
        m_detachedToolBar = toolBar;
        auto *newTab = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_T), this);
        connect(newTab, &QShortcut::activated, m_tabWidget, &TabWidget::createTabFromUrl);
        auto *closeTab = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
        connect(closeTab, &QShortcut::activated, this, [this] { m_tabWidget->closeTab(m_tabWidget->currentIndex()); });
    }

    addToolBarBreak();
    m_progressBar->setMaximumHeight(1);
    m_progressBar->setTextVisible(false);
    m_progressBar->setStyleSheet(QLatin1String(ProgressBarStyle));

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_progressBar);
    layout->addWidget(m_tabWidget);
    setCentralWidget(central);

    connect(m_tabWidget, &TabWidget::titleChanged, this, &MainWindow::handleWebViewTitleChanged);
    connect(m_tabWidget, &TabWidget::loadProgress, this, &MainWindow::handleWebViewLoadProgress);
    connect(m_tabWidget, &TabWidget::urlChanged, this, &MainWindow::handleWebViewUrlChanged);
    connect(m_tabWidget, &TabWidget::iconChanged, this, &MainWindow::handleWebViewIconChanged);
    connect(m_tabWidget, &TabWidget::webActionEnabledChanged, this, &MainWindow::handleWebActionEnabledChanged);
    connect(m_urlLineEdit, &QLineEdit::returnPressed, this, [this] {
        // The typed address has no icon yet, so the previous page's icon gives way to the default
        // one until the new page sends its own.
        m_urlLineEdit->setFavIcon(QIcon(QLatin1String(DefaultFavIcon)));
        m_tabWidget->setUrl(m_urlLineEdit->url());
    });
    m_urlLineEdit->setFavIcon(QIcon(QLatin1String(DefaultFavIcon)));

    m_tabWidget->createTab(true);
}

QToolBar *MainWindow::createNavigationToolBar()
{
    // Relies on m_tabWidget and m_urlLineEdit already existing; createTabbedLayout makes both
    // before calling this.
    m_mainMenu = new MainMenu(m_tabWidget, this);
    m_mainMenuPopup = new QMenu(this);
    m_mainMenu->addActionsTo(m_mainMenuPopup);

    auto *focusUrl = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_D), this);
    connect(focusUrl, &QShortcut::activated, this, [this] {
        m_urlLineEdit->setFocus(Qt::ShortcutFocusReason);
        m_urlLineEdit->selectAll();
    });

    // No parent: the window owns it only once it is placed (browser mode).
    auto *toolBar = new QToolBar(tr("Navigation"));
    toolBar->setAllowedAreas(Qt::TopToolBarArea);
    toolBar->setMovable(false);
    // With its toggle action disabled, the toolbar cannot be hidden from the window's toolbar
    // menu.
    toolBar->toggleViewAction()->setEnabled(false);

    // Each action passes its web action to the current tab through the tab widget.
    const auto webAction = [this](const char *icon, QWebEnginePage::WebAction action) {
        auto *result = new QAction(this);
        if (icon)
            result->setIcon(QIcon(QLatin1String(icon)));
        result->setIconVisibleInMenu(false);
        connect(result, &QAction::triggered, this, [this, action] { m_tabWidget->triggerWebPageAction(action); });
        return result;
    };
    m_backAction = webAction(BackIcon, QWebEnginePage::Back);
    toolBar->addAction(m_backAction);
    m_forwardAction = webAction(ForwardIcon, QWebEnginePage::Forward);
    toolBar->addAction(m_forwardAction);

    // One button serves for both stop and reload: its data holds the web action to trigger, and
    // handleWebViewLoadProgress switches it.
    m_stopReloadAction = new QAction(this);
    connect(m_stopReloadAction, &QAction::triggered, this, [this] {
        m_tabWidget->triggerWebPageAction(QWebEnginePage::WebAction(m_stopReloadAction->data().toInt()));
    });
    toolBar->addAction(m_stopReloadAction);
    // These two are not placed on the toolbar; handleWebActionEnabledChanged keeps their enabled
    // state.
    m_stopAction = webAction(nullptr, QWebEnginePage::Stop);
    m_reloadAction = webAction(nullptr, QWebEnginePage::Reload);

    toolBar->addWidget(m_urlLineEdit);

    m_mainMenuButton = new QToolButton(this);
    m_mainMenuButton->setObjectName(QLatin1String(MainMenuButtonName));
    m_mainMenuButton->setPopupMode(QToolButton::InstantPopup);
    m_mainMenuButton->setToolTip(tr("Main Menu"));
    m_mainMenuButton->setAutoRaise(true);
    m_mainMenuButton->setFocusPolicy(Qt::NoFocus);
    m_mainMenuButton->setIcon(QIcon(QLatin1String(MainMenuIcon)));
    m_mainMenuButton->setMenu(m_mainMenuPopup);
    toolBar->addWidget(m_mainMenuButton);

    // The icons are as tall as the address field, so the buttons and the field line up.
    const int side = m_urlLineEdit->sizeHint().height();
    toolBar->setIconSize(QSize(side, side));
    return toolBar;
}

void MainWindow::createSuperMenu()
{
    // One super menu serves every main window of the process.
    static QPointer<SuperMainMenu> shared;
    // The QPointer turns null if the menu is deleted, and the next window that gets here then
    // builds a new one.
    if (!shared) {
        shared = new SuperMainMenu(this, nullptr);
        shared->createMenus();
        shared->attachToMenuBar(menuBar());
    } else if (!shared->ownerWindow()) {
        // The window it served is gone: without taking it over, this window
        // would have no menu bar and a tray menu whose commands do nothing.
        shared->setOwnerWindow(this);
        shared->attachToMenuBar(menuBar());
    }
    m_superMenu = shared;
}

void MainWindow::createTrayIcon()
{
    m_trayIcon = new QSystemTrayIcon(this);
    // The tray menu comes from the shared super menu, so createSuperMenu must run before this.
    m_trayIcon->setContextMenu(m_superMenu->createTrayMenu());
    m_trayIcon->setIcon(QIcon(QLatin1String(NormalTrayIcon)));
    m_trayIcon->setToolTip(QLatin1String(WindowTitle));
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, &MainWindow::iconActivated);
    m_trayIcon->setVisible(true);
}

WebView *MainWindow::currentWebView() const
{
    // In single-view mode there is no tab widget, and the one view is the answer.
    return m_tabWidget ? m_tabWidget->currentWebView() : m_webView;
}

void MainWindow::loadHomePage()
{
    // The home page setting is read on each call, so a changed setting applies at the next load.
    loadAddress(QUrl(homePageUrl()));
}

void MainWindow::loadAddress(const QUrl &url)
{
    if (m_webView) {
        m_webView->load(url);
        m_webView->setFocus();
        // In single-view mode, loading also brings a hidden window back on screen; the tabbed
        // branch leaves visibility alone.
        show();
    } else if (m_tabWidget) {
        // The address field is set first, so it shows the new address before the tab reports its
        // own URL change.
        m_urlLineEdit->setUrl(url);
        m_tabWidget->setUrl(url);
    }
}

void MainWindow::runScriptOnPage(const QString &code)
{
    WebView *view = currentWebView();
    if (!view)
        return;
    // The scripts carry message texts and file keys for the service's web
    // app; a page of any other site gets none of them.
    if (!LinkPolicy::isServiceOrigin(view->page()->url())) {
        qWarning("Not running a client script in %s", qPrintable(view->page()->url().host()));
        return;
    }
    view->page()->runJavaScript(PageScripts::onlyInOrigin(LinkPolicy::serviceOriginText(), code));
}

void MainWindow::showStatusMessage(const QString &text, int timeoutMs)
{
    // Made on first use: the window has no status line otherwise.
    if (!m_statusLine) {
        m_statusLine = statusBar();
        m_statusLine->setSizeGripEnabled(false);
        // When the message times out or is cleared it becomes empty and the line hides itself:
        // showStatusMessage("Saved", 3000) shows it for three seconds.
        connect(m_statusLine, &QStatusBar::messageChanged, m_statusLine, [this](const QString &message) {
            if (message.isEmpty())
                m_statusLine->hide();
        });
    }
    m_statusLine->show();
    m_statusLine->showMessage(text, timeoutMs);
}

void MainWindow::resetTrayIcon()
{
    // Nothing changes unless the unread icon is showing, so title changes and activations do not
    // reset the icon each time.
    if (trayShowsUnread && m_trayIcon) {
        m_trayIcon->setIcon(QIcon(QLatin1String(NormalTrayIcon)));
        trayShowsUnread = false;
    }
}

void MainWindow::iconActivated(QSystemTrayIcon::ActivationReason reason)
{
    // Only a plain click on the tray icon brings the window up: a minimized window returns to
    // normal size, and any other, hidden ones included, is shown maximized. Any activation,
    // including opening the menu, resets the unread icon.
    if (reason == QSystemTrayIcon::Trigger) {
        // This exact comparison works because changeEvent removes Maximized from a minimized
        // state.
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
    // Each call flips stay-on-top. Changing the flags hides the window, so show() follows, then
    // raise and activate.
    setWindowFlag(Qt::WindowStaysOnTopHint, !windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    show();
    raise();
    activateWindow();
}

void MainWindow::showDownload()
{
    khApp->showDownloadManager();
}

void MainWindow::ShowSetting()
{
    khApp->showPreferencesManager();
}

void MainWindow::handleWebViewTitleChanged(const QString &title)
{
    // An empty page title falls back to the application name.
    setWindowTitle(title.isEmpty() ? QLatin1String(WindowTitle) : title);
    resetTrayIcon();
}

void MainWindow::handleWebViewLoadProgress(int progress)
{
    // Loaded once per process and kept until it ends.
    static const QIcon *const stopIcon = new QIcon(QLatin1String(StopIcon));
    static const QIcon *const reloadIcon = new QIcon(QLatin1String(ReloadIcon));
    // Example: 0 and 100 both count as idle, so the bar is hidden and the button shows reload; 45
    // shows the bar at 45 with the stop icon. At 100 the value is set to 0, so the next load
    // starts from an empty bar.
    if (progress < 1 || progress > 99) {
        m_progressBar->hide();
        m_stopReloadAction->setData(int(QWebEnginePage::Reload));
        m_stopReloadAction->setIcon(*reloadIcon);
        m_stopReloadAction->setToolTip(tr("Reload the current page"));
    } else {
        m_progressBar->show();
        m_stopReloadAction->setData(int(QWebEnginePage::Stop));
        m_stopReloadAction->setIcon(*stopIcon);
        m_stopReloadAction->setToolTip(tr("Stop loading the current page"));
    }
    m_progressBar->setValue(progress > 99 ? 0 : progress);
}

void MainWindow::handleWebViewUrlChanged(const QUrl &url)
{
    m_urlLineEdit->setUrl(url);
    if (url.isEmpty())
        m_urlLineEdit->setFocus();
}

void MainWindow::handleWebViewIconChanged(const QIcon &icon)
{
    m_urlLineEdit->setFavIcon(icon);
}

void MainWindow::handleWebActionEnabledChanged(QWebEnginePage::WebAction action, bool enabled)
{
    switch (action) {
    // Each of the four web actions updates its own QAction; any other web action only logs a
    // warning.
    case QWebEnginePage::Back: m_backAction->setEnabled(enabled); break;
    case QWebEnginePage::Forward: m_forwardAction->setEnabled(enabled); break;
    case QWebEnginePage::Stop: m_stopAction->setEnabled(enabled); break;
    case QWebEnginePage::Reload: m_reloadAction->setEnabled(enabled); break;
    default: qWarning("Unhandled webActionChanged singal"); break;
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // With the quit-on-close setting, the whole application quits instead of only this window
    // closing.
    if (readBool(Keys::IsQuitWhenClose)) {
        exitApp();
        return;
    }
    // Accepting hides the window to the tray just as well, and a close that
    // is refused would make the session manager cancel the user's log-out.
    if (trayAvailable() || qApp->isSavingSession()) {
        event->accept();
        return;
    }
    // This is reached only with no tray and no session being saved, so putAway minimizes the
    // window here.
    event->ignore();
    putAway();
}

bool MainWindow::trayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void MainWindow::putAway()
{
    // With a tray, the window only hides and stays reachable from the tray icon.
    if (trayAvailable()) {
        hide();
        return;
    }
    keepQuitReachable();
    showMinimized();
}

// In full screen the menu bar stays hidden, as setFullScreenMode left it.
void MainWindow::keepQuitReachable()
{
    // Without a tray its menu is gone, and with it Quit; the menu bar has it too.
    if (!trayAvailable() && !isFullScreen())
        menuBar()->show();
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange) {
        const Qt::WindowStates state = windowState();
        // A window minimized from maximized can carry both flags; dropping Maximized keeps
        // windowState() equal to Qt::WindowMinimized, which iconActivated tests for.
        if (state.testFlag(Qt::WindowMaximized) && state.testFlag(Qt::WindowMinimized))
            setWindowState(state & ~Qt::WindowMaximized);
    } else if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // Activating the window counts as seeing what was unread, so the tray icon goes back to
        // normal.
        resetTrayIcon();
    }
    // The base class still receives every event, including the two handled above.
    BaseWindow::changeEvent(event);
}
