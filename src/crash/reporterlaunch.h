#pragma once

#include <QByteArray>

// Starts the crash reporter from inside a crash. The program path and the
// argument vector are prepared beforehand, so that start() allocates nothing
// and makes only calls that are safe in a signal handler. The platform's
// implementation lives in reporterlaunch_<platform>.cpp.
namespace ReporterLaunch {

// Longest program path, in bytes of the local 8-bit file-name encoding.
inline constexpr int MaxProgramLength = 4095;

// Stores the reporter's path (local 8-bit encoding) and prepares the argument
// vector. A path longer than MaxProgramLength, or one with a null byte, is
// refused and leaves no reporter set.
bool setProgram(const QByteArray &path);
QByteArray program();

// Starts the reporter with `dumpPath` as its single argument, in its own
// session, with no other open file of this process, and does not wait for
// it. Returns false, after writing the reason to standard error, when no
// reporter is set or it could not be started.
bool start(const char *dumpPath);

} // namespace ReporterLaunch
