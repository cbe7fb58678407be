#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Asks where to save a screenshot. Tests queue answers in advance so that no
// dialog ever blocks; an empty answer stands for a cancelled dialog.
class ImageSaveDialog
{
public:
    // The file chosen, or an empty string when the user cancelled.
    static QString getSavePath(QWidget *parent, const QString &startPath);

    // The name first offered: the desktop, or the current folder when there
    // is no desktop, and "KHScreenshot" with the date and time.
    static QString proposedPath();

    static void queueAnswer(const QString &path);
    // The start path of every dialog asked for, queued or shown.
    static QStringList askedPaths();
    static void clearAsked();
};
