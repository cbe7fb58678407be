#pragma once

#include <QStringList>

// The support commands of the command line. They run without a window or a
// display, before the single-instance hand-over, and leave a running client
// and the stored settings as they are.
namespace DiagnosticCommands {

inline constexpr char CheckConnectionOption[] = "--check-connection";
// Followed by the file to write.
inline constexpr char DiagnosticReportOption[] = "--diagnostic-report";

// True when the arguments (program name first) ask for one of the commands.
bool isCommand(const QStringList &arguments);
// Runs it; the process's exit code: 0 done (every check passed), 1 not, 2 a
// usage error.
int run(int argc, char **argv);

} // namespace DiagnosticCommands
