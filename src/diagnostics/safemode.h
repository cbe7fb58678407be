#pragma once

#include <QStringList>

// Safe mode: a start after repeated crashes (or asked for with --safe-mode)
// that leaves out what most often makes a client crash at start: the GPU,
// global hot keys, the update check and the user's own dictionary. It
// changes no stored setting.
namespace SafeMode {

inline constexpr char Option[] = "--safe-mode";

// Decided once per process, before the application object exists.
// `afterCrashes`: because the last starts crashed, not because it was asked.
void setActive(bool active, bool afterCrashes = false);
bool isActive();
bool isAfterCrashes();

// "Restart Normally": the process ends and starts again without safe mode.
void requestNormalRestart();
bool isNormalRestartRequested();

// The arguments for starting the client again normally: these without the
// safe-mode option.
QStringList normalStartArguments(const QStringList &arguments);

} // namespace SafeMode
