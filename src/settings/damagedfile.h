#pragma once

#include <QDateTime>
#include <QString>

// Where a damaged file is kept for the user before a fresh one takes its
// place: the same folder, the name followed by ".damaged-" and the time.
QString damagedFilePath(const QString &path, const QDateTime &when = QDateTime::currentDateTime());
