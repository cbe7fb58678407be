#pragma once

#include <QDate>
#include <QString>

// The compiler's date text ("Sep 23 2019", or "Sep  3 2019" with a space
// for the missing digit) as a date; invalid when it cannot be read.
QDate dateFromCompilerText(const QString &text);

// " Kestrelhub v1.13 (2019.09.23)": the version line of the preferences.
QString versionLine(const QString &applicationVersion, const QDate &buildDate);

// The date this program was built, read once.
QDate buildDate();
