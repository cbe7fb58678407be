/*
 * Holds the platform-neutral helpers: matching an appcast's platform value against this build's,
 * and naming the signature file kept beside an installer.
 */
#include "update/updateplatform.h"

#include <QFile>

namespace UpdatePlatform
{

bool RunsOnPlatform(const QString &platform)
{
    const QString value = platform.toUpper().trimmed();
    return !value.isEmpty() && value == appcastPlatform();
}

QString signaturePath(const QString &installerPath)
{
    return installerPath + QLatin1String(".sig");
}

} // namespace UpdatePlatform
