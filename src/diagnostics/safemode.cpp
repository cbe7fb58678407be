/*
 * Holds the process-wide safe-mode state in three atomic flags, set once at start and read
 * anywhere afterwards, and removes the safe-mode option from an argument list so the client can be
 * started again normally.
 */
#include "diagnostics/safemode.h"

#include <atomic>

namespace SafeMode {

namespace {
std::atomic<bool> active{false};
std::atomic<bool> afterCrashes{false};
std::atomic<bool> normalRestart{false};
} // namespace

void setActive(bool on, bool becauseOfCrashes)
{
    active = on;
    // The after-crashes flag can only be true while safe mode itself is on.
    afterCrashes = on && becauseOfCrashes;
}

bool isActive()
{
    return active;
}

bool isAfterCrashes()
{
    return afterCrashes;
}

void requestNormalRestart()
{
    normalRestart = true;
}

bool isNormalRestartRequested()
{
    return normalRestart;
}

QStringList normalStartArguments(const QStringList &arguments)
{
    QStringList kept;
    // Only exact matches are dropped, every one of them; other arguments keep their order, and
    // "--safe-mode=1" would be kept.
    for (const QString &argument : arguments)
        if (argument != QLatin1String(Option))
            kept << argument;
    return kept;
}

} // namespace SafeMode
