/*
 * Builds the File menu's five actions from one table and keeps each under a string key so it can
 * be looked up. Each action goes either to the tab widget or to the application object, and does
 * nothing when that target is gone.
 */
#include "shell/mainmenu.h"

#include "app/webapplication.h"
#include "shell/tabwidget.h"

namespace {

// Null in a test process that runs without the client's application object.
WebApplication *application()
{
    return qobject_cast<WebApplication *>(QCoreApplication::instance());
}

} // namespace

MainMenu::MainMenu(TabWidget *tabWidget, QWidget *parent) : QMenu(parent), m_tabWidget(tabWidget)
{
    m_fileMenu = new QMenu(tr("&File"), this);
    // Each row gives the lookup key, the label, the shortcut (empty for none) and the slot; adding
    // a row adds both the menu entry and its key.
    const struct {
        const char *key;
        QString text;
        QKeySequence shortcut;
        void (MainMenu::*slot)();
    } entries[] = {
        {"File/NewTab", tr("New Tab"), QKeySequence(Qt::CTRL | Qt::Key_T), &MainMenu::newTab},
        {"File/CloseTab", tr("Close Tab"), QKeySequence(Qt::CTRL | Qt::Key_W), &MainMenu::closeTab},
        {"File/Preferences", tr("Preferences"), QKeySequence(), &MainMenu::showPreferencesManager},
        {"File/DownloadManager", tr("Download Manager"), QKeySequence(), &MainMenu::showDownloadManager},
        {"File/CheckVersion", tr("Check Version"), QKeySequence(), &MainMenu::checkVersion},
    };
    for (const auto &entry : entries) {
        QAction *action = m_fileMenu->addAction(entry.text, this, entry.slot);
        action->setShortcut(entry.shortcut);
        m_actions.insert(QLatin1String(entry.key), action);
    }
}

void MainMenu::addActionsTo(QMenu *menu) const
{
    // The same action objects are added, not copies, so their shortcuts and enabled state are
    // shared with this menu.
    menu->addActions(m_fileMenu->actions());
}

void MainMenu::newTab()
{
    // The tab widget is held through a QPointer, so once it is deleted this does nothing.
    if (m_tabWidget)
        m_tabWidget->createTabFromUrl();
}

void MainMenu::closeTab()
{
    if (m_tabWidget)
        m_tabWidget->closeTab(m_tabWidget->currentIndex());
}

void MainMenu::showPreferencesManager()
{
    // The cast gives null when the application object is not the client's, and the command is then
    // skipped.
    if (WebApplication *app = application())
        app->showPreferencesManager();
}

void MainMenu::showDownloadManager()
{
    if (WebApplication *app = application())
        app->showDownloadManager();
}

void MainMenu::checkVersion()
{
    if (WebApplication *app = application())
        app->checkVersion();
}
