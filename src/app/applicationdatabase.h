#pragma once

#include <QSqlDatabase>
#include <QString>

// Opens the application's database at `path` as the default connection and
// makes sure its tables exist. A file that is not a usable SQLite database is
// moved aside (kept for the user, logged) and a fresh one takes its place.
QSqlDatabase openApplicationDatabase(const QString &path);
