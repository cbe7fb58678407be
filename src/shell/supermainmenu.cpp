/*
 * Builds the menu bar's six menus and a tray menu whose actions call into the owning window's
 * current web view, the application object or the stored settings. Every entry goes through
 * addEntry, which records its action in a table under a string key. The aboutToShow handlers use
 * those keys to sync enabled and checked states from the current view and the settings just before
 * a menu opens. createMenus must run before menus() or attachToMenuBar, since the menu pointers
 * stay null until then. Slots that need a window, view or application do nothing when it is
 * absent.
 */
#include "shell/supermainmenu.h"

#include "app/profileidentity.h"
#include "app/webapplication.h"
#include "diagnostics/connectioncheckwindow.h"
#include "diagnostics/diagnosticreportdialog.h"
#include "notify/donotdisturb.h"
#include "settings/endpoints.h"
#include "settings/settings.h"
#include "shell/basewindow.h"
#include "shell/findbar.h"
#include "shell/linkpolicy.h"
#include "shell/popmanager.h"
#include "shell/spellcheck.h"
#include "shell/webprofile.h"
#include "shell/webview.h"

#include <QMenuBar>
#include <QUrl>
#include <QWebEngineProfile>

namespace {

constexpr char MenuStyle[] =
    "QMenu { background-color: #ffffff;border: 1px solid #f0f0f0; }QMenu::item {background-color: transparent; "
    "padding: 4px 27px 4px 22px;border: 1px solid transparent; }QMenu::separator {background:#eaeaea;height: "
    "1px;}QMenu::item:selected { background-color: #4281f4;color:white;}";
constexpr char MenuBarStyle[] = "QMenuBar { background-color: #f0f0f0; }";
constexpr char QuitIcon[] = ":/images/singout.png";
constexpr char RemoteDebuggingHost[] = "http://127.0.0.1:%1";

// The text is read with QKeySequence::NativeText, so it is interpreted in the platform's own key
// naming rather than the portable one.
QKeySequence keys(const char *text)
{
    return QKeySequence(QLatin1String(text), QKeySequence::NativeText);
}

// Null in a test process that runs without the client's application object.
WebApplication *application()
{
    // qobject_cast yields null both when no application object exists and when it is not a
    // WebApplication, so every caller checks the result.
    return qobject_cast<WebApplication *>(QCoreApplication::instance());
}

} // namespace

// Back and Forward are kept as members because their enabled state is refreshed each time the menu
// opens; Home needs no state.
HistoryMenu::HistoryMenu(QWidget *parent) : QMenu(parent)
{
    QAction *home = addAction(tr("Home"), this, &HistoryMenu::loadHomeUrl);
    home->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H));
    m_back = addAction(tr("Back"), this, &HistoryMenu::goBack);
    m_back->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    m_forward = addAction(tr("Forward"), this, &HistoryMenu::goForward);
    m_forward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    connect(this, &QMenu::aboutToShow, this, &HistoryMenu::aboutToShow);
    connect(this, &QMenu::aboutToHide, this, &HistoryMenu::aboutToHide);
}

// m_window is a QPointer, so this returns null once the window has been destroyed, as well as
// before one is set.
WebView *HistoryMenu::currentView() const
{
    return m_window ? m_window->currentWebView() : nullptr;
}

void HistoryMenu::goBack()
{
    if (WebView *view = currentView())
        view->pageBack();
}

void HistoryMenu::goForward()
{
    if (WebView *view = currentView())
        view->pageForward();
}

void HistoryMenu::loadHomeUrl()
{
    if (m_window)
        m_window->loadHomePage();
}

void HistoryMenu::aboutToShow()
{
    WebView *view = currentView();
    // Each entry is disabled when there is no view or its history has nowhere to go, so the open
    // menu shows only what can run.
    m_back->setEnabled(view && view->history()->canGoBack());
    m_forward->setEnabled(view && view->history()->canGoForward());
}

void HistoryMenu::aboutToHide()
{
    // Enabled again so that their shortcuts work while the menu is closed.
    m_back->setEnabled(true);
    m_forward->setEnabled(true);
}

SuperMainMenu::SuperMainMenu(BaseWindow *window, QWidget *parent) : QMenu(parent), m_window(window)
{
    // The menus are children of this one and take its style.
    setStyleSheet(QLatin1String(MenuStyle));
}

// The history menu exists only after createMenus; before that the window is just stored here, and
// createMenus passes it on.
void SuperMainMenu::setOwnerWindow(BaseWindow *window)
{
    m_window = window;
    if (m_historyMenu)
        m_historyMenu->setOwnerWindow(window);
}

// The action is created with this object as receiver, so the slot runs here and looks up the
// current window on each use. QHash::insert replaces an earlier action under the same key, so the
// table always points at the most recently created entry for a key.
QAction *SuperMainMenu::addEntry(QMenu *menu, const QString &key, const QString &text, const QKeySequence &shortcut,
                                 Slot slot, const QIcon &icon)
{
    QAction *action = menu->addAction(icon, text, this, slot);
    action->setShortcut(shortcut);
    m_actions.insert(key, action);
    return action;
}

// Calling this again builds a new set of menus and repoints the member pointers and the key table
// at them.
void SuperMainMenu::createMenus()
{
    m_fileMenu = new QMenu(tr("File"), this);
    addEntry(m_fileMenu, QStringLiteral("File/SettingOptions"), tr("Preferences"), keys("Ctrl+,"),
             &SuperMainMenu::showSetting);
    m_fileMenu->addSeparator();
    addEntry(m_fileMenu, QStringLiteral("File/Quit"), tr("Quit"), keys("Ctrl+q"), &SuperMainMenu::exitApp);

    m_editMenu = new QMenu(tr("Edit"), this);
    // Edit entries share a menu, an empty shortcut and a theme icon. QIcon::fromTheme gives a null
    // icon when the theme lacks the name, and the entry then shows text only.
    const auto editEntry = [this](const char *key, const QString &text, const char *icon, Slot slot) {
        addEntry(m_editMenu, QLatin1String(key), text, QKeySequence(), slot, QIcon::fromTheme(QLatin1String(icon)));
    };
    editEntry("Edit/Undo", tr("Undo"), "edit-undo", &SuperMainMenu::editUndo);
    editEntry("Edit/Redo", tr("Redo"), "edit-redo", &SuperMainMenu::editRedo);
    m_editMenu->addSeparator();
    editEntry("Edit/Cut", tr("Cut"), "edit-cut", &SuperMainMenu::editCut);
    editEntry("Edit/Copy", tr("Copy"), "edit-copy", &SuperMainMenu::editCopy);
    editEntry("Edit/Paste", tr("Paste"), "edit-paste", &SuperMainMenu::editPaste);
    editEntry("Edit/PasteStyle", tr("Paste and Match Style"), "edit-pasteStyle", &SuperMainMenu::editPasteStyle);
    editEntry("Edit/SelectAll", tr("Select All"), "edit-select-all", &SuperMainMenu::editSelectAll);
    m_editMenu->addSeparator();
    addEntry(m_editMenu, QStringLiteral("Edit/FindInPage"), tr("Find in Page"), QKeySequence::Find,
             &SuperMainMenu::findInPage, QIcon::fromTheme(QStringLiteral("edit-find")));
    // The entry is checkable, and Qt flips the checked state before triggered fires, so
    // checkSpelling reads the state the user just chose.
    addEntry(m_editMenu, QStringLiteral("Edit/CheckSpelling"), tr("Check Spelling"), QKeySequence(),
             &SuperMainMenu::checkSpelling)
        ->setCheckable(true);
    // Edit, View and Feature states are refreshed each time their menu opens rather than tracked
    // through signals.
    connect(m_editMenu, &QMenu::aboutToShow, this, &SuperMainMenu::aboutToShowEditMenu);

    m_viewMenu = new QMenu(tr("View"), this);
    addEntry(m_viewMenu, QStringLiteral("View/Stop"), tr("Stop"), QKeySequence(), &SuperMainMenu::stop);
    addEntry(m_viewMenu, QStringLiteral("View/Reload"), tr("Reload"), keys("Ctrl+R"), &SuperMainMenu::reload);
    m_viewMenu->addSeparator();
    addEntry(m_viewMenu, QStringLiteral("View/ZoomIn"), tr("Zoom In"), keys("Ctrl++"), &SuperMainMenu::zoomIn);
    addEntry(m_viewMenu, QStringLiteral("View/ZoomOut"), tr("Zoom Out"), keys("Ctrl+-"), &SuperMainMenu::zoomOut);
    addEntry(m_viewMenu, QStringLiteral("View/Reset"), tr("Reset"), keys("Ctrl+0"), &SuperMainMenu::zoomReset);
    m_viewMenu->addSeparator();
    addEntry(m_viewMenu, QStringLiteral("View/fullscreen"), tr("Toggle Full Screen"), keys("Ctrl+Shift+F"),
             &SuperMainMenu::fullScreen);
    connect(m_viewMenu, &QMenu::aboutToShow, this, &SuperMainMenu::aboutToShowViewMenu);

    // The history menu gets the window now; like the other slots, its slots resolve the current
    // view on each use.
    m_historyMenu = new HistoryMenu(this);
    m_historyMenu->setTitle(tr("History"));
    m_historyMenu->setOwnerWindow(m_window);

    m_featureMenu = new QMenu(tr("Feature"), this);
    addEntry(m_featureMenu, QStringLiteral("Feature/DownloadManager"), tr("Download Manager"), keys("Ctrl+H"),
             &SuperMainMenu::showDownload);
    m_featureMenu->addSeparator();
    addEntry(m_featureMenu, QStringLiteral("Feature/PasswordManager"), tr("Enable Save Password"), QKeySequence(),
             &SuperMainMenu::doPasswordManager)
        ->setCheckable(true);
    addEntry(m_featureMenu, QStringLiteral("Feature/QuickAction"), tr("Enable Quick Action"), QKeySequence(),
             &SuperMainMenu::quickAction)
        ->setCheckable(true);
    addEntry(m_featureMenu, QStringLiteral("Feature/ScreenShot"), tr("Enable Screen Shot"), QKeySequence(),
             &SuperMainMenu::doScreenShortCut)
        ->setCheckable(true);
    connect(m_featureMenu, &QMenu::aboutToShow, this, &SuperMainMenu::aboutToShowFeatureMenu);

    m_helpMenu = new QMenu(tr("Help"), this);
    addEntry(m_helpMenu, QStringLiteral("Help/HideMenu"), tr("Hide menubar"), QKeySequence(),
             &SuperMainMenu::hideMenubar);
    // Network Test and inspect element are added only under conditions, so action() returns null
    // for those keys when they are left out.
    if (!isPrivateDeployment())
        addEntry(m_helpMenu, QStringLiteral("Help/NetworkTest"), tr("Network Test"), QKeySequence(),
                 &SuperMainMenu::networkTest);
    addEntry(m_helpMenu, QStringLiteral("Help/DiagnosticReport"), tr("Save Diagnostic Report…"), QKeySequence(),
             &SuperMainMenu::saveDiagnosticReport);
    addEntry(m_helpMenu, QStringLiteral("Help/CheckVersion"), tr("Check Version"), QKeySequence(),
             &SuperMainMenu::checkVersion);
    m_helpMenu->addSeparator();
    addEntry(m_helpMenu, QStringLiteral("Help/ChangeLog"), tr("Change Log"), QKeySequence(),
             &SuperMainMenu::openChangeLog);
    // inspect element appears only when the remote debugging variable is set; inspectElement reads
    // the port from the same variable.
    if (qEnvironmentVariableIsSet(RemoteDebuggingVariable))
        addEntry(m_helpMenu, QStringLiteral("Help/Inspector"), tr("inspect element"), QKeySequence(),
                 &SuperMainMenu::inspectElement);
}

// Each call makes a new menu. "Help/ChangeLog" and "Help/CheckVersion" are also Help menu keys, so
// after this call action() returns the tray's actions for them. The tray menu is not in menus(),
// so its actions are not added to the window.
QMenu *SuperMainMenu::createTrayMenu()
{
    m_trayMenu = new QMenu(tr("Help"), this);
    addEntry(m_trayMenu, QStringLiteral("Help/DownloadManager"), tr("Download Manager"), keys("Ctrl+H"),
             &SuperMainMenu::showDownload);
    addEntry(m_trayMenu, QStringLiteral("Help/SettingOptions"), tr("Preferences"), keys("Ctrl+,"),
             &SuperMainMenu::showSetting);
    addEntry(m_trayMenu, QStringLiteral("Help/ChangeLog"), tr("Change Log"), QKeySequence(),
             &SuperMainMenu::openChangeLog);
    addEntry(m_trayMenu, QStringLiteral("Help/CheckVersion"), tr("Check Version"), QKeySequence(),
             &SuperMainMenu::checkVersion);
    // The DoNotDisturbMenu is parented to the tray menu and is destroyed with it.
    m_trayMenu->addMenu(new DoNotDisturbMenu(m_trayMenu));
    m_trayMenu->addSeparator();
    addEntry(m_trayMenu, QStringLiteral("Help/Quit"), tr("Quit"), keys("Ctrl+q"), &SuperMainMenu::exitApp,
             QIcon(QLatin1String(QuitIcon)));
    return m_trayMenu;
}

QList<QMenu *> SuperMainMenu::menus() const
{
    // The order is the menu bar order; every entry is null until createMenus has run.
    return {m_fileMenu, m_editMenu, m_viewMenu, m_historyMenu, m_featureMenu, m_helpMenu};
}

void SuperMainMenu::attachToMenuBar(QMenuBar *menuBar)
{
    for (QMenu *menu : menus())
        menuBar->addMenu(menu);
    menuBar->setStyleSheet(QLatin1String(MenuBarStyle));
    // The actions are copied onto the window after the menus are in the bar, so their shortcuts
    // survive hideMenubar.
    addActionsToWindow();
}

void SuperMainMenu::addActionsToWindow()
{
    if (!m_window)
        return;
    // Walks the menus breadth-first. The loop bound is re-read on each pass, so the actions of a
    // submenu appended to the list are scanned too, and nested submenus at any depth are reached.
    // Separators and submenu actions are included.
    QList<QAction *> collected;
    for (QMenu *menu : menus())
        collected += menu->actions();
    for (int i = 0; i < collected.size(); ++i) {
        if (QMenu *submenu = collected.at(i)->menu())
            collected += submenu->actions();
    }
    m_window->addActions(collected);
}

WebView *SuperMainMenu::currentView() const
{
    return m_window ? m_window->currentWebView() : nullptr;
}

void SuperMainMenu::aboutToShowEditMenu()
{
    WebView *view = currentView();
    // Pairs each Edit key with the web action that decides whether it can run. For example,
    // Edit/Cut is enabled only when the view reports QWebEnginePage::Cut as enabled, and with no
    // view all seven are disabled.
    const std::pair<const char *, QWebEnginePage::WebAction> edits[] = {
        {"Edit/Undo", QWebEnginePage::Undo},
        {"Edit/Redo", QWebEnginePage::Redo},
        {"Edit/Cut", QWebEnginePage::Cut},
        {"Edit/Copy", QWebEnginePage::Copy},
        {"Edit/Paste", QWebEnginePage::Paste},
        {"Edit/PasteStyle", QWebEnginePage::PasteAndMatchStyle},
        {"Edit/SelectAll", QWebEnginePage::SelectAll},
    };
    for (const auto &[key, webAction] : edits)
        action(QLatin1String(key))->setEnabled(view && view->isWebActionEnabled(webAction));
    // The checked state comes from the stored setting, so a change made elsewhere shows the next
    // time the menu opens.
    action(QStringLiteral("Edit/CheckSpelling"))->setChecked(readBool(Keys::CheckSpelling));
}

void SuperMainMenu::aboutToShowViewMenu()
{
    // Without a view, Stop and Reload keep whatever state they had at the last opening.
    if (WebView *view = currentView()) {
        action(QStringLiteral("View/Stop"))->setEnabled(view->isWebActionEnabled(QWebEnginePage::Stop));
        action(QStringLiteral("View/Reload"))->setEnabled(view->isWebActionEnabled(QWebEnginePage::Reload));
    }
}

void SuperMainMenu::aboutToShowFeatureMenu()
{
    // The Feature checkmarks mirror the stored settings each time the menu opens.
    action(QStringLiteral("Feature/ScreenShot"))->setChecked(readBool(Keys::EnableScreenShortcut));
    action(QStringLiteral("Feature/QuickAction"))->setChecked(readBool(Keys::EnableQuickAction));
    action(QStringLiteral("Feature/PasswordManager"))->setChecked(readBool(Keys::SavePasswordsOnSites));
}

void SuperMainMenu::editUndo()
{
    if (WebView *view = currentView())
        view->editUndo();
}

void SuperMainMenu::editRedo()
{
    if (WebView *view = currentView())
        view->editRedo();
}

void SuperMainMenu::editCut()
{
    if (WebView *view = currentView())
        view->editCut();
}

void SuperMainMenu::editCopy()
{
    if (WebView *view = currentView())
        view->editCopy();
}

void SuperMainMenu::editPaste()
{
    if (WebView *view = currentView())
        view->editPaste();
}

void SuperMainMenu::editPasteStyle()
{
    if (WebView *view = currentView())
        view->editPasteStyle();
}

void SuperMainMenu::editSelectAll()
{
    if (WebView *view = currentView())
        view->editSelectAll();
}

void SuperMainMenu::findInPage()
{
    // Opens the find bar that FindBar::of returns for the current view; nothing happens without a
    // view.
    if (WebView *view = currentView())
        FindBar::of(view)->open();
}

void SuperMainMenu::checkSpelling()
{
    // The new checked state is stored first and only then applied to the shared web profile.
    writeSetting(Keys::CheckSpelling, action(QStringLiteral("Edit/CheckSpelling"))->isChecked());
    SpellCheck::apply(WebProfile::instance());
}

void SuperMainMenu::stop()
{
    if (WebView *view = currentView())
        view->stop();
}

void SuperMainMenu::reload()
{
    if (WebView *view = currentView())
        view->reload();
}

void SuperMainMenu::zoomIn()
{
    if (WebView *view = currentView())
        view->zoomIn();
}

void SuperMainMenu::zoomOut()
{
    if (WebView *view = currentView())
        view->zoomOut();
}

void SuperMainMenu::zoomReset()
{
    if (WebView *view = currentView())
        view->zoomReset();
}

void SuperMainMenu::fullScreen()
{
    if (!m_window)
        return;
    // Toggles full screen: a window already in full screen leaves it, and any other window enters
    // it.
    if (m_window->isFullScreen())
        m_window->leaveFullScreen();
    else
        m_window->setFullScreenMode(true);
}

void SuperMainMenu::showDownload()
{
    if (WebApplication *app = application())
        app->showDownloadManager();
}

void SuperMainMenu::showSetting()
{
    if (WebApplication *app = application())
        app->showPreferencesManager();
}

void SuperMainMenu::checkVersion()
{
    if (WebApplication *app = application())
        app->checkVersion();
}

void SuperMainMenu::doPasswordManager()
{
    // Only the setting is stored; unlike the two feature entries below, no application call
    // follows.
    writeSetting(Keys::SavePasswordsOnSites, action(QStringLiteral("Feature/PasswordManager"))->isChecked());
}

void SuperMainMenu::quickAction()
{
    // The setting is written before the application is asked to reload the feature.
    writeSetting(Keys::EnableQuickAction, action(QStringLiteral("Feature/QuickAction"))->isChecked());
    if (WebApplication *app = application())
        app->loadQuickAction();
}

void SuperMainMenu::doScreenShortCut()
{
    writeSetting(Keys::EnableScreenShortcut, action(QStringLiteral("Feature/ScreenShot"))->isChecked());
    if (WebApplication *app = application())
        app->loadScreenCutShortcut();
}

void SuperMainMenu::hideMenubar()
{
    // The hidden state is persisted. The actions stay on the window, so their shortcuts still work
    // without the bar.
    writeSetting(Keys::MenuBarIsShown, false);
    if (m_window)
        m_window->menuBar()->hide();
}

void SuperMainMenu::exitApp()
{
    if (m_window)
        m_window->exitApp();
}

void SuperMainMenu::openChangeLog()
{
    // The change log path depends on the system locale and is appended to the content base URL.
    const char *path = isChineseSystemLocale() ? Endpoints::ChangeLogPathZh : Endpoints::ChangeLogPathEn;
    LinkPolicy::openExternally(QUrl(Endpoints::contentUrl() + QLatin1String(path)));
}

void SuperMainMenu::networkTest()
{
    // The help site opens only when the connection window asks for it. Qt::UniqueConnection means
    // that if showFor hands back a window that is already connected, no second connection is made,
    // so one request opens one pop-up.
    ConnectionCheckWindow *window = ConnectionCheckWindow::showFor(ConnectionCheckWindow::pagesTarget());
    // The help site stays one click away, in a pop-up window as before.
    connect(window, &ConnectionCheckWindow::helpSiteRequested, this, &SuperMainMenu::openHelpSite,
            Qt::UniqueConnection);
}

void SuperMainMenu::saveDiagnosticReport()
{
    WebApplication *app = application();
    // Without an application object the dialog gets a null cookie jar. WA_DeleteOnClose frees the
    // dialog once it is closed. Its parent is the window, which is null once the QPointer has lost
    // it.
    auto *dialog = new DiagnosticReportDialog(app ? app->cookieJar() : nullptr, m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void SuperMainMenu::openHelpSite()
{
    // The pop-up is created without a parent and loads the help URL with a trailing slash.
    auto *popup = new PopManager;
    popup->currentWebView()->load(QUrl(Endpoints::helpUrl() + QLatin1Char('/')));
}

void SuperMainMenu::inspectElement()
{
    const int port = qEnvironmentVariableIntValue(RemoteDebuggingVariable);
    auto *popup = new PopManager;
    popup->currentWebView()->load(QUrl(QString::fromLatin1(RemoteDebuggingHost).arg(port)));
}
