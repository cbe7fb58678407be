#pragma once

#include <QString>

// The program's message handler. It replaces the default output and keeps
// the first entries as a short diagnostic log that the web app can read.
namespace DiagnosticLog {

inline constexpr int MaxEntries = 20;
// The latest messages kept for the diagnostic report, one a line.
inline constexpr int RecentLines = 200;

void install();
QString text();
QString recentText();

// The handler's body, for tests.
void record(const QString &message, const char *file, const char *function);
void clearForTests();

} // namespace DiagnosticLog
