#include "app/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace SingleInstance
{

namespace
{
constexpr char FallbackPrefix[] = "/kestrelhub-";
// The application's name, as the socket was always called.
constexpr char SocketName[] = "Kestrelhub";
} // namespace

bool isPrivateFolder(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat info {
    };
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
#else
    return !path.isEmpty();
#endif
}

QString socketFolder(const QString &runtimeFolder, const QString &tempFolder)
{
    if (isPrivateFolder(runtimeFolder))
        return runtimeFolder;
#ifdef Q_OS_UNIX
    // Named after the user, so each user has their own; whoever made it first
    // must be us, which the check below makes sure of.
    const QString folder = tempFolder + QLatin1String(FallbackPrefix) + QString::number(::geteuid());
    if (::mkdir(QFile::encodeName(folder).constData(), S_IRWXU) != 0 && errno != EEXIST)
        qWarning("Could not create the folder %s", qPrintable(folder));
    if (isPrivateFolder(folder))
        return folder;
    qWarning("The folder %s is not private to this user", qPrintable(folder));
    return QString();
#else
    return tempFolder;
#endif
}

} // namespace SingleInstance

QString singleInstanceSocketPath()
{
    const QString folder = SingleInstance::socketFolder(
        QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), QDir::tempPath());
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(SingleInstance::SocketName);
}
