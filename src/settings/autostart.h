#pragma once

#include <QString>

// The start-at-login entry. Turning it off keeps the entry and disables it,
// so the user's choice is visible to the desktop's own start-up settings.
namespace AutoStart {

// Writes (or rewrites) the entry for the program `name` at `programPath`.
void writeEntry(const QString &name, const QString &programPath, bool enabled);

// Where the entry lives, and its text; exposed for tests.
QString entryPath(const QString &name);
QString entryText(const QString &name, const QString &programPath, bool enabled);

} // namespace AutoStart
