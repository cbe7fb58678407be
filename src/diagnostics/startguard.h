#pragma once

#include "diagnostics/startrecord.h"

#include <QObject>
#include <QString>
#include <QTimer>

// Keeps the start record of this run: decides safe mode from the last run's
// record before the application object exists, notes this start once the
// process is the running client, notes when it has settled, and notes a
// clean exit.
class StartGuard : public QObject
{
    Q_OBJECT

public:
    // Reads the record and decides safe mode (SafeMode::isActive()).
    StartGuard(const QString &recordFile, bool safeModeAsked);

    bool safeMode() const { return m_record.safeMode; }
    // True when the last starts crashed (rather than safe mode being asked for).
    bool afterCrashes() const { return m_record.crashedStarts >= StartRecord::CrashedStartsForSafeMode; }
    // This process is the client: note the start; settle after a minute.
    void begin();
    void cleanExit();

private:
    void settle();

    QString m_file;
    StartRecord::Record m_record;
    QTimer m_settleTimer;
};
