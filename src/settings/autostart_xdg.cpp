#include "settings/autostart.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtDebug>

// XDG autostart: a desktop entry in ~/.config/autostart/.
namespace AutoStart {
namespace {

// Quoting of an Exec argument as desktop entries define it.
QString quotedExecArgument(const QString &argument)
{
    QString escaped;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    // A literal percent sign must be doubled so it is not read as a field code.
    escaped.replace(QLatin1Char('%'), QLatin1String("%%"));
    // The entry's string values have their own escape layer for backslashes.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

QString entryPath(const QString &name)
{
    return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + QLatin1String("/autostart/") +
           name.toLower() + QLatin1String(".desktop");
}

QString entryText(const QString &name, const QString &programPath, bool enabled)
{
    const QString flag = enabled ? QStringLiteral("true") : QStringLiteral("false");
    return QLatin1String("[Desktop Entry]\n"
                         "Type=Application\n") +
           QLatin1String("Name=") + name + QLatin1Char('\n') + QLatin1String("Exec=") +
           quotedExecArgument(programPath) + QLatin1Char('\n') + QLatin1String("Terminal=false\n") +
           QLatin1String("Hidden=") + (enabled ? QStringLiteral("false") : QStringLiteral("true")) +
           QLatin1Char('\n') + QLatin1String("X-GNOME-Autostart-enabled=") + flag + QLatin1Char('\n');
}

void writeEntry(const QString &name, const QString &programPath, bool enabled)
{
    const QString path = entryPath(name);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        qWarning("Could not create the autostart folder for %s", qPrintable(path));
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qWarning("Could not write %s", qPrintable(path));
        return;
    }
    file.write(entryText(name, programPath, enabled).toUtf8());
    if (!file.commit())
        qWarning("Could not write %s", qPrintable(path));
}

} // namespace AutoStart
