/*
 * Translates between command-line arguments and Action values in both directions. parse picks the
 * one action out of a full argument list, and fromArgument reads a single argument. toArgument
 * writes the line a second start sends, which fromArgument reads back in the running client. All
 * three walk the same two tables, so an entry added to a table is parsed and written alike.
 */
#include "app/commandlineactions.h"

namespace CommandLineActions
{
namespace
{

struct QuietValue {
    const char *text;
    QuietMode mode;
};

// Maps each text to a mode and back; fromArgument compares case-insensitively, and toArgument
// always writes the text exactly as listed here.
constexpr QuietValue QuietValues[] = {
    {"on", QuietMode::On},
    {"off", QuietMode::Off},
    {"1h", QuietMode::OneHour},
    {"tomorrow", QuietMode::Tomorrow},
};

struct Simple {
    const char *option;
    Kind kind;
};

constexpr Simple SimpleOptions[] = {
    {ToggleWindowOption, Kind::ToggleWindow},
    {QuickActionOption, Kind::QuickAction},
    {ScreenCaptureOption, Kind::ScreenCapture},
};

// Matches the bare option too, so a missing value reaches fromArgument and is reported there
// instead of being skipped.
bool isDoNotDisturbOption(const QString &argument)
{
    return argument == QLatin1String(DoNotDisturbOption) ||
           argument.startsWith(QLatin1String(DoNotDisturbOption) + QLatin1Char('='));
}

bool isActionOption(const QString &argument)
{
    for (const Simple &simple : SimpleOptions)
        if (argument == QLatin1String(simple.option))
            return true;
    return isDoNotDisturbOption(argument);
}

} // namespace

Action fromArgument(const QString &argument)
{
    for (const Simple &simple : SimpleOptions)
        if (argument == QLatin1String(simple.option))
            return {simple.kind, QuietMode::Off};
    if (isDoNotDisturbOption(argument)) {
        // Skips the option and its '='. For the bare option, mid starts past the end and gives an
        // empty value, which no entry matches, so the result is none. Example:
        // "--do-not-disturb=1H" gives "1H", which matches "1h" as OneHour.
        const QString value = argument.mid(int(qstrlen(DoNotDisturbOption)) + 1);
        for (const QuietValue &quiet : QuietValues)
            if (value.compare(QLatin1String(quiet.text), Qt::CaseInsensitive) == 0)
                return {Kind::DoNotDisturb, quiet.mode};
    }
    return {};
}

Parsed parse(const QStringList &arguments)
{
    Parsed parsed;
    // Starts at 1 to pass over the program name; arguments that are no action option, such as a
    // link, are ignored.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!isActionOption(argument))
            continue;
        const Action action = fromArgument(argument);
        if (action.isNone()) {
            parsed.error =
                QStringLiteral("%1 takes one of on, off, 1h, tomorrow").arg(QLatin1String(DoNotDisturbOption));
            return {Action(), parsed.error};
        }
        // A second action is refused even when it repeats the first, and the action already found
        // is dropped with it.
        if (!parsed.action.isNone()) {
            parsed.error = QStringLiteral("only one action at a time");
            return {Action(), parsed.error};
        }
        parsed.action = action;
    }
    return parsed;
}

QString toArgument(const Action &action)
{
    for (const Simple &simple : SimpleOptions)
        if (action.kind == simple.kind)
            return QLatin1String(simple.option);
    // Kind::None, or a mode missing from the table, gives an empty string.
    if (action.kind == Kind::DoNotDisturb) {
        for (const QuietValue &quiet : QuietValues)
            if (quiet.mode == action.quiet)
                return QLatin1String(DoNotDisturbOption) + QLatin1Char('=') + QLatin1String(quiet.text);
    }
    return {};
}

QString usage()
{
    return QStringLiteral("Actions (handed to the running client, which starts if none runs):\n"
                          "  --toggle-window     show the main window, or put it away when it is in front\n"
                          "  --quick-action      open or close the quick-action window\n"
                          "  --screen-capture    start a screen capture\n"
                          "  --do-not-disturb=on|off|1h|tomorrow\n"
                          "                      quiet the message pop-ups (\"on\" lasts until tomorrow morning)\n");
}

} // namespace CommandLineActions
