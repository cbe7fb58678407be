#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// A plain POSIX (ustar) tar archive, which every system can open without
// anything installed: enough for a folder of report files.
namespace TarArchive {

struct Entry {
    // A relative path with "/" separators, at most 100 bytes in UTF-8.
    QString name;
    QByteArray data;
    QDateTime modified;
};

// The archive of the entries, in order; an empty array when a name does not fit.
QByteArray build(const QList<Entry> &entries);

} // namespace TarArchive
