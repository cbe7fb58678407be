#pragma once

#include <QStringList>

// Safe mode: a start after repeated crashes (or asked for with --safe-mode)
// that leaves out what most often makes a client crash at start: the GPU,
// global hot keys, the update check and the user's own dictionary. It
// changes no stored setting.
namespace SafeMode {

inline constexpr char Option[] = "--safe-mode";

// Decided once per process, before the application object exists.
void setActive(bool active);
bool isActive();

// The arguments for starting the client again normally: these without the
// safe-mode option.
QStringList normalStartArguments(const QStringList &arguments);

} // namespace SafeMode
