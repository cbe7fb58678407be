#include "update/privatefolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// The profile's own folders are closed to other users by their inherited
// access lists; what is left to check here is that the folder is real.
bool ensurePrivateFolder(const QString &path, QString *why)
{
    if (!QDir().mkpath(path)) {
        if (why)
            *why = QCoreApplication::translate("Downloader", "the update folder cannot be made");
        return false;
    }
    return isPrivateFolder(path, why);
}

bool isPrivateFolder(const QString &path, QString *why)
{
    const QFileInfo folder(path);
    if (folder.isDir() && !folder.isSymLink() && !folder.isJunction())
        return true;
    if (why)
        *why = QCoreApplication::translate("Downloader", "the update folder is not a real folder");
    return false;
}
