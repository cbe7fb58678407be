#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

// What end-to-end tests see of the client's windows on the X server, through
// xdotool.
namespace XWindows {

// Runs xdotool and returns what it printed.
QString xdotool(const QStringList &arguments);

struct Window {
    QString title;
    QRect geometry;
    QString id; // the X window id, as xdotool takes it
};

// The visible top-level windows of a process, with their titles and places.
QList<Window> visibleWindows(qint64 pid);

} // namespace XWindows
