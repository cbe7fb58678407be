#include "downloads/showinfolder.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace
{

// The freedesktop.org file manager interface that file managers export on the session bus.
constexpr char FileManagerService[] = "org.freedesktop.FileManager1";
constexpr char FileManagerPath[] = "/org/freedesktop/FileManager1";
constexpr char FileManagerInterface[] = "org.freedesktop.FileManager1";
constexpr char ShowItemsMethod[] = "ShowItems";
// A file manager that is started by the call may take a moment to answer.
constexpr int ShowItemsTimeoutMs = 5000;

} // namespace

void showFileInFolder(const QString &filePath, QObject *owner)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(folder);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(FileManagerService), QLatin1String(FileManagerPath),
                                       QLatin1String(FileManagerInterface), QLatin1String(ShowItemsMethod));
    // File managers expect proper URIs: spaces and non-ASCII letters percent-encoded.
    call << QStringList{QUrl::fromLocalFile(QFileInfo(filePath).absoluteFilePath()).toString(QUrl::FullyEncoded)}
         << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, ShowItemsTimeoutMs), owner);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher *done) {
        if (done->isError())
            openFolder(folder);
        done->deleteLater();
    });
}
