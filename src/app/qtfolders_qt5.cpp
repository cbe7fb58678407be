/*
 * Qt 5 build of the folder lookups, through QLibraryInfo::location; tools() lists the binaries
 * before helper executables.
 */
#include "app/qtfolders.h"

#include <QLibraryInfo>

namespace QtFolders
{

QString translations()
{
    return QLibraryInfo::location(QLibraryInfo::TranslationsPath);
}

QStringList tools()
{
    return {QLibraryInfo::location(QLibraryInfo::BinariesPath),
            QLibraryInfo::location(QLibraryInfo::LibraryExecutablesPath)};
}

} // namespace QtFolders
