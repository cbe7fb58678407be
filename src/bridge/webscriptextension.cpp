/*
 * Receives the web app's calls for new-message notifications, the unread tray state and opening
 * downloaded files. Each slot first asks bridgeActsFor about the page and does nothing when it
 * says no. showNotification is rate-limited through lastNotification and currentTime. It then
 * hands the parsed message to the desktop notification service, or to a Popup when that service
 * returns false. openFile opens the file when it exists, and otherwise tells the page the file is
 * gone.
 */
#include "bridge/webscriptextension.h"

#include "app/webapplication.h"
#include "bridge/bridgeorigin.h"
#include "bridge/pagescripts.h"
#include "downloads/downloaditemstore.h"
#include "notify/donotdisturb.h"
#include "notify/popup.h"
#include "notify/traybadge.h"
#include "settings/settings.h"
#include "shell/mainwindow.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

constexpr char IconMember[] = "icon";
constexpr char TitleMember[] = "title";
constexpr char ContentMember[] = "content";

// Reads a member as text whatever its JSON type; a missing member gives an empty string.
QString memberText(const QJsonObject &object, const char *name)
{
    return object.value(QLatin1String(name)).toVariant().toString();
}

} // namespace

// lastNotification starts at construction, so a notification within the first interval after
// creation is dropped.
WebScriptExtension::WebScriptExtension(QWebEnginePage *page) : m_page(page), lastNotification(Clock::now()) {}

WebScriptExtension::Clock::time_point WebScriptExtension::currentTime() const
{
    return Clock::now();
}

void WebScriptExtension::showNotification(const QString &text)
{
    if (!bridgeActsFor(m_page))
        return;
    const Clock::time_point now = currentTime();
    // With the last one at t, a call at t+1499 ms is dropped and one at t+1500 ms goes on.
    if (now < lastNotification + std::chrono::milliseconds(NotificationIntervalMs))
        return;
    // Even text that turns out malformed holds the next notification back.
    lastNotification = now;

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    if (!readBool(Keys::IsNotification))
        return;
    MainWindow *window = khApp->mainWindow();
    if (!window || !window->trayIcon())
        return;

    // Do not disturb keeps the unread tray icon but nothing that interrupts.
    if (DoNotDisturb().isOn()) {
        if (!window->isActiveWindow())
            showUnreadOnTray(window);
        return;
    }
    for (QWidget *widget : QApplication::topLevelWidgets())
        QApplication::alert(widget, 0);
    const QJsonObject message = document.object();
    const QString icon = memberText(message, IconMember);
    const DesktopNotifications::Message desktopMessage{text,
                                                       icon,
                                                       memberText(message, TitleMember),
                                                       memberText(message, ContentMember),
                                                       DesktopNotifications::avatarOf(icon),
                                                       readBool(Keys::IsNotificationSound)};
    // When the desktop service takes the message, no pop-up follows; otherwise the client's own
    // Popup shows the same icon, title and content.
    if (khApp->showDesktopNotification(desktopMessage)) {
        if (!window->isActiveWindow())
            showUnreadOnTray(window);
        return;
    }
    Popup *popup = Popup::create();
    if (!window->isActiveWindow())
        showUnreadOnTray(window);
    popup->showMessage(desktopMessage.icon, desktopMessage.title, desktopMessage.content, text);
}

void WebScriptExtension::openFile(const QString &fileKey)
{
    if (!bridgeActsFor(m_page))
        return;
    const QFileInfo file(locationOfFile(fileKey));
    // A key with no known location, or a file that was deleted or is a folder, makes the page drop
    // the key from its list.
    if (!file.filePath().isEmpty() && file.isFile()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
        return;
    }
    khApp->excuteJavaScript(PageScripts::fileRemoved(fileKey));
}

void WebScriptExtension::messageCount(const QString &count)
{
    if (!bridgeActsFor(m_page))
        return;
    // Text that is not a number counts as 0.
    if (count.toInt(nullptr, 10) < 1) {
        if (MainWindow *window = khApp->mainWindow())
            window->resetTrayIcon();
    }
}
