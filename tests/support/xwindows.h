#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

// What end-to-end tests see of the client's windows on the X server, through
// xdotool.
namespace XWindows
{

// Runs xdotool and returns what it printed.
QString xdotool(const QStringList &arguments);

struct Window {
    QString title;
    QRect geometry;
    unsigned long id = 0;
};

// The visible top-level windows of a process, with their titles and places.
QList<Window> visibleWindows(qint64 pid);

// What a window manager does when the user closes a window (Alt+F4): asks
// the program to close it (WM_DELETE_WINDOW).
bool requestClose(unsigned long window);
// What a window manager does when it minimises a window: marks it iconic
// (the window stays mapped, so only the program can hide it).
bool markMinimised(unsigned long window);

} // namespace XWindows
