/*
 * Resolves the /proc/self/exe link and returns its folder.
 */
#include "shell/executablefolder.h"

#include <QFileInfo>

QString executableFolder()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}
