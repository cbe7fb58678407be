/*
 * Qt 6 build of the folder lookups, through QLibraryInfo::path; tools() lists binaries before
 * helper executables.
 */
#include "app/qtfolders.h"

#include <QLibraryInfo>

namespace QtFolders
{

QString translations()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QStringList tools()
{
    return {QLibraryInfo::path(QLibraryInfo::BinariesPath), QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath)};
}

} // namespace QtFolders
