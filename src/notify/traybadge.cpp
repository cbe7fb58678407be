#include "notify/traybadge.h"

#include "shell/mainwindow.h"

#include <QApplication>
#include <QIcon>

namespace {

constexpr char UnreadTrayIcon[] = ":/images/windowstrayicon/windowsBlue.png";

} // namespace

void showUnreadOnTray(MainWindow *window)
{
    if (!window || !window->trayIcon())
        return;
    trayShowsUnread = true;
    window->trayIcon()->setIcon(QIcon(QLatin1String(UnreadTrayIcon)));
    // With no tray to show it, the window's urgency hint tells of unread
    // messages until the window is activated.
    if (!MainWindow::trayAvailable())
        QApplication::alert(window, 0);
}
