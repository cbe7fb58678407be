/*
 * Keeps the last connection check's report as one UTF-8 text file in the per-user application data
 * folder. saveLastConnectionCheck creates the folder and writes through QSaveFile, so the old file
 * is replaced only on commit. lastConnectionCheck reads it back, giving an empty string when the
 * file is missing or unreadable.
 */
#include "diagnostics/diagnosticfiles.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace DiagnosticFiles {

namespace {
constexpr char LastConnectionCheckFile[] = "last-connection-check.txt";
}

QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString lastConnectionCheckPath()
{
    return dataFolder() + QLatin1Char('/') + QLatin1String(LastConnectionCheckFile);
}

bool saveLastConnectionCheck(const QString &report)
{
    if (!QDir().mkpath(dataFolder()))
        return false;
    QSaveFile file(lastConnectionCheckPath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(report.toUtf8());
    return file.commit();
}

QString lastConnectionCheck()
{
    QFile file(lastConnectionCheckPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace DiagnosticFiles
