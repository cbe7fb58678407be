/*
 * Turns the compiler's date text into a QDate, and formats the version line that the preferences
 * dialog shows.
 */
#include "preferences/buildinfo.h"

#include <QLocale>

QDate dateFromCompilerText(const QString &text)
{
    QString padded = text;
    // "Sep  3 2019" becomes "Sep 03 2019", so the two-digit dd field of the format can read it.
    padded.replace(QLatin1String("  "), QLatin1String(" 0"));
    return QLocale(QLocale::English).toDate(padded, QStringLiteral("MMM dd yyyy"));
}

QString versionLine(const QString &applicationVersion, const QDate &buildDate)
{
    return QLatin1String(" Kestrelhub v") + applicationVersion + QLatin1String(" (") +
           buildDate.toString(QStringLiteral("yyyy.MM.dd")) + QLatin1Char(')');
}

QDate buildDate()
{
    static const QDate date = dateFromCompilerText(QLatin1String(__DATE__));
    return date;
}
