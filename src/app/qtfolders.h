#pragma once

#include <QStringList>

// Folders of the Qt the client runs on (Qt 5 asks QLibraryInfo::location,
// Qt 6 QLibraryInfo::path).
namespace QtFolders
{
QString translations();
// Where Qt's tools are: its programs and its helper programs.
QStringList tools();
} // namespace QtFolders
