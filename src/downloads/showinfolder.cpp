/*
 * Opens a folder through its local file URL with QDesktopServices.
 */
#include "downloads/showinfolder.h"

#include <QDesktopServices>
#include <QUrl>

void openFolder(const QString &folderPath)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(folderPath));
}
