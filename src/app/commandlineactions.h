#pragma once

#include <QString>
#include <QStringList>

// The actions a user can start from the command line (or from a key bound in
// the desktop's own keyboard settings, or the desktop entry's actions). A
// running client receives them over the single-instance socket; otherwise
// the client starts and runs the action itself.
namespace CommandLineActions
{

inline constexpr char ToggleWindowOption[] = "--toggle-window";
inline constexpr char QuickActionOption[] = "--quick-action";
inline constexpr char ScreenCaptureOption[] = "--screen-capture";
inline constexpr char DoNotDisturbOption[] = "--do-not-disturb";

enum class Kind { None, ToggleWindow, QuickAction, ScreenCapture, DoNotDisturb };
// "on" has no end of its own: the quiet mode always ends by itself, so it
// lasts until tomorrow morning, as the longest mode the menus offer.
enum class QuietMode { On, Off, OneHour, Tomorrow };

struct Action {
    Kind kind = Kind::None;
    QuietMode quiet = QuietMode::Off;

    bool isNone() const { return kind == Kind::None; }
    bool operator==(const Action &other) const
    {
        return kind == other.kind && (kind != Kind::DoNotDisturb || quiet == other.quiet);
    }
};

struct Parsed {
    Action action;
    // Set when an action option is malformed or more than one is given.
    QString error;
};

// The action among the program's arguments (the first is the program).
Parsed parse(const QStringList &arguments);
// The one argument as an action; none for anything else (a link, say).
Action fromArgument(const QString &argument);
// The line a second start sends to the running client.
QString toArgument(const Action &action);

// The options' lines of the usage text.
QString usage();

} // namespace CommandLineActions
