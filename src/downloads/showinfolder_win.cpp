#include "downloads/showinfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

void showFileInFolder(const QString &filePath, QObject *owner)
{
    // Explorer reads "/select,<path>" as one argument; a failed start is not reported.
    auto *explorer = new QProcess(owner);
    explorer->setProgram(QStringLiteral("explorer.exe"));
    explorer->setNativeArguments(QLatin1String("/select,\"") +
                                 QDir::toNativeSeparators(QFileInfo(filePath).absoluteFilePath()) + QLatin1Char('"'));
    explorer->start();
}
