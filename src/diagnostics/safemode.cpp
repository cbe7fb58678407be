#include "diagnostics/safemode.h"

#include <atomic>

namespace SafeMode {

namespace {
std::atomic<bool> &activeFlag()
{
    static std::atomic<bool> active{false};
    return active;
}
} // namespace

void setActive(bool active)
{
    activeFlag() = active;
}

bool isActive()
{
    return activeFlag();
}

QStringList normalStartArguments(const QStringList &arguments)
{
    QStringList kept;
    for (const QString &argument : arguments)
        if (argument != QLatin1String(Option))
            kept << argument;
    return kept;
}

} // namespace SafeMode
