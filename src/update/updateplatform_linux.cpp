#include "update/updateplatform.h"

#include "update/signature.h"

#include <QFile>
#include <QProcess>

namespace UpdatePlatform
{

namespace
{
constexpr char SilentArgument[] = "/silent";
} // namespace

QString feedKey()
{
    return QStringLiteral("linux");
}

QString appcastPlatform()
{
    return QStringLiteral("Q_OS_LINUX");
}

QString installerSuffix()
{
    return QStringLiteral(".run");
}

QUrl signatureUrl(const QUrl &installerUrl)
{
    QUrl url = installerUrl;
    url.setPath(installerUrl.path() + QLatin1String(".sig"));
    return url;
}

bool isTrusted(const QString &installerPath)
{
    return verifyFileSignature(installerPath, signaturePath(installerPath), builtInUpdateKey());
}

bool startInstaller(const QString &installerPath)
{
    if (!isTrusted(installerPath)) {
        qWarning("Update installer %s failed its signature check and was deleted", qPrintable(installerPath));
        QFile::remove(installerPath);
        QFile::remove(signaturePath(installerPath));
        return false;
    }
    // Runnable for its owner only, and started without a shell in between.
    QFile::setPermissions(installerPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return QProcess::startDetached(installerPath, {QLatin1String(SilentArgument)});
}

} // namespace UpdatePlatform
