/*
 * Keeps the start record as a small compact JSON file in the data folder. read is forgiving and
 * write replaces the whole file atomically. afterStart, afterSettling and afterCleanExit only
 * compute the next record from the current one; the caller writes each result.
 */
#include "diagnostics/startrecord.h"

#include "diagnostics/diagnosticfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace StartRecord {

namespace {

constexpr char FileName[] = "start-record.json";
constexpr char RunningKey[] = "running";
constexpr char SettledKey[] = "settled";
constexpr char SafeModeKey[] = "safeMode";
constexpr char StartedAtKey[] = "startedAt";
constexpr char CrashedStartsKey[] = "crashedStarts";
// Enough to tell a damaged file from a record.
constexpr qint64 MaxFileBytes = 4096;

} // namespace

QString path()
{
    return DiagnosticFiles::dataFolder() + QLatin1Char('/') + QLatin1String(FileName);
}

Record read(const QString &file)
{
    Record record;
    QFile input(file);
    // A missing file, one that cannot be opened or one over 4096 bytes gives the default record:
    // not running, no crashed starts. Invalid JSON gives an empty object and the same defaults.
    if (!input.open(QIODevice::ReadOnly) || input.size() > MaxFileBytes)
        return record;
    const QJsonObject object = QJsonDocument::fromJson(input.readAll()).object();
    record.running = object.value(QLatin1String(RunningKey)).toBool();
    record.settled = object.value(QLatin1String(SettledKey)).toBool();
    record.safeMode = object.value(QLatin1String(SafeModeKey)).toBool();
    record.startedAt = QDateTime::fromString(object.value(QLatin1String(StartedAtKey)).toString(), Qt::ISODateWithMs);
    // The count is clamped to 0 through CrashedStartsForSafeMode, so a damaged value can neither
    // go negative nor grow without end.
    record.crashedStarts = qBound(0, object.value(QLatin1String(CrashedStartsKey)).toInt(), CrashedStartsForSafeMode);
    return record;
}

bool write(const QString &file, const Record &record)
{
    // Creates the data folder on the first write.
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    const QJsonObject object{
        {QLatin1String(RunningKey), record.running},
        {QLatin1String(SettledKey), record.settled},
        {QLatin1String(SafeModeKey), record.safeMode},
        {QLatin1String(StartedAtKey), record.startedAt.toUTC().toString(Qt::ISODateWithMs)},
        {QLatin1String(CrashedStartsKey), record.crashedStarts},
    };
    QSaveFile output(file);
    if (!output.open(QIODevice::WriteOnly))
        return false;
    output.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    // QSaveFile replaces the old file only when commit succeeds, so a failed write leaves the
    // previous record whole.
    return output.commit();
}

Record afterStart(const Record &previous, const QDateTime &now, bool forced)
{
    Record record;
    record.running = true;
    record.startedAt = now;
    record.crashedStarts = previous.crashedStarts;
    if (previous.running) {
        // The last start never exited cleanly: it crashed, or was killed.
        // Unsettled, it did so within its first minute, however long ago.
        record.crashedStarts = previous.settled ? 0 : qMin(previous.crashedStarts + 1, CrashedStartsForSafeMode);
    }
    record.safeMode = forced || record.crashedStarts >= CrashedStartsForSafeMode;
    return record;
}

bool needsSafeMode(const Record &afterStart)
{
    return afterStart.safeMode;
}

Record afterSettling(const Record &current)
{
    Record record = current;
    record.settled = true;
    // A safe start keeps its count, so afterCrashes() stays true for the rest of this run.
    if (!record.safeMode)
        record.crashedStarts = 0;
    return record;
}

Record afterCleanExit(const Record &current)
{
    Record record = current;
    record.running = false;
    record.crashedStarts = 0;
    return record;
}

} // namespace StartRecord
