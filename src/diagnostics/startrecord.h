#pragma once

#include <QDateTime>
#include <QString>

// A note in the data folder of how the last start ended, so that a client
// that crashes right after starting, again and again, starts the next time
// in safe mode.
namespace StartRecord {

// A start that has run this long without crashing is not a crashed start.
inline constexpr int SettledAfterMs = 60000;
// This many crashed starts in a row make the next start a safe one.
inline constexpr int CrashedStartsForSafeMode = 2;

struct Record {
    // A start whose clean exit has not been noted (yet): it is running, or it crashed.
    bool running = false;
    // It ran SettledAfterMs without crashing.
    bool settled = false;
    bool safeMode = false;
    QDateTime startedAt;
    // Starts in a row that crashed before they settled.
    int crashedStarts = 0;
};

QString path();
// An absent or unreadable file reads as a clean past.
Record read(const QString &file);
// Written as a whole (a crash while writing leaves the old file).
bool write(const QString &file, const Record &record);

// What this start notes and whether it runs in safe mode, from the record
// the last start left. `forced`: safe mode asked for on the command line.
Record afterStart(const Record &previous, const QDateTime &now, bool forced);
bool needsSafeMode(const Record &afterStart);
// After SettledAfterMs of this start. A settled normal start forgets the
// crashed starts; a safe one keeps them until it exits cleanly.
Record afterSettling(const Record &current);
Record afterCleanExit(const Record &current);

} // namespace StartRecord
