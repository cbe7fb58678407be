/*
 * Drives the start record through one run: the constructor reads the last record, computes this
 * start's record and sets SafeMode, begin writes it and starts a one-shot timer, settle writes the
 * settled record, and cleanExit writes the clean one. Without cleanExit the file keeps this run
 * marked as running.
 */
#include "diagnostics/startguard.h"

#include "diagnostics/safemode.h"

StartGuard::StartGuard(const QString &recordFile, bool safeModeAsked) : m_file(recordFile)
{
    m_record = StartRecord::afterStart(StartRecord::read(m_file), QDateTime::currentDateTimeUtc(), safeModeAsked);
    SafeMode::setActive(m_record.safeMode, afterCrashes());
    m_settleTimer.setSingleShot(true);
    connect(&m_settleTimer, &QTimer::timeout, this, &StartGuard::settle);
}

void StartGuard::begin()
{
    // A failed write is only logged; the start goes on.
    if (!StartRecord::write(m_file, m_record))
        qWarning("Could not write the start record %s", qPrintable(m_file));
    m_settleTimer.start(StartRecord::SettledAfterMs);
}

void StartGuard::settle()
{
    m_record = StartRecord::afterSettling(m_record);
    StartRecord::write(m_file, m_record);
}

void StartGuard::cleanExit()
{
    // Stopping the timer keeps a settling write from following the clean-exit one.
    m_settleTimer.stop();
    m_record = StartRecord::afterCleanExit(m_record);
    StartRecord::write(m_file, m_record);
}
