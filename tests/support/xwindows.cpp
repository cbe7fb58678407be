#include "xwindows.h"

#include <QHash>
#include <QProcess>

namespace XWindows {

QString xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(5000);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

QList<Window> visibleWindows(qint64 pid)
{
    QList<Window> windows;
    const QStringList ids =
        xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                 QString::number(pid)})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &id : ids) {
        QHash<QString, int> shell;
        const QStringList lines =
            xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            const int equals = line.indexOf(QLatin1Char('='));
            if (equals > 0)
                shell.insert(line.left(equals), line.mid(equals + 1).toInt());
        }
        windows << Window{xdotool({QStringLiteral("getwindowname"), id}).trimmed(),
                          QRect(shell.value(QStringLiteral("X")), shell.value(QStringLiteral("Y")),
                                shell.value(QStringLiteral("WIDTH")), shell.value(QStringLiteral("HEIGHT"))),
                          id};
    }
    return windows;
}

} // namespace XWindows
