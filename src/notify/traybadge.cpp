#include "notify/traybadge.h"

#include "shell/mainwindow.h"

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
}
