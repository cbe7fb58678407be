/*
 * Makes and checks the private update folder on POSIX systems. ensurePrivateFolder creates the
 * parents, then the folder itself with mode 0700, and tightens a folder of this user's that was
 * left open. It ends with the same lstat check isPrivateFolder makes before each use, so both give
 * the same verdict.
 */
#include "update/privatefolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Owner read, write and search only, 0700.
constexpr mode_t PrivateMode = S_IRWXU;

void setReason(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The three conditions, on what lstat or fstat found.
bool isPrivate(const struct stat &info, QString *why)
{
    if (!S_ISDIR(info.st_mode)) {
        setReason(why, QCoreApplication::translate("Downloader", "the update folder is not a real folder"));
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        setReason(why, QCoreApplication::translate("Downloader", "the update folder belongs to another user"));
        return false;
    }
    if (info.st_mode & (S_IRWXG | S_IRWXO)) {
        setReason(why, QCoreApplication::translate("Downloader", "the update folder is open to other users"));
        return false;
    }
    return true;
}

} // namespace

bool ensurePrivateFolder(const QString &path, QString *why)
{
    const QString folder = QDir::cleanPath(path);
    const QByteArray name = QFile::encodeName(folder);
    // The parents are made with Qt's default permissions; only the last component has to be
    // private.
    if (!QDir().mkpath(QFileInfo(folder).absolutePath())) {
        setReason(why, QCoreApplication::translate("Downloader", "the download folder cannot be made"));
        return false;
    }
    // An existing entry is not an error here; the open and the checks below decide whether it will
    // do.
    if (::mkdir(name.constData(), PrivateMode) != 0 && errno != EEXIST) {
        setReason(
            why,
            QCoreApplication::translate("Downloader", "the update folder cannot be made: %1").arg(systemError(errno)));
        return false;
    }
    // Through a descriptor, so a link put in its place is refused, not followed.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        setReason(why, errno == ELOOP || errno == ENOTDIR
                           ? QCoreApplication::translate("Downloader", "the update folder is not a real folder")
                           : QCoreApplication::translate("Downloader", "the update folder cannot be opened: %1")
                                 .arg(systemError(errno)));
        return false;
    }
    struct stat info;
    const bool known = ::fstat(fd, &info) == 0;
    // errno is saved at once, before close can change it.
    const int statError = errno;
    // Only a directory this user owns is tightened, for example from 0755 to 0700. A folder of
    // another user, or a failed fchmod, is left to the final check, which refuses it.
    const bool ours = known && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
    if (ours && (info.st_mode & (S_IRWXG | S_IRWXO)))
        ::fchmod(fd, PrivateMode);
    ::close(fd);
    if (!known) {
        setReason(why, QCoreApplication::translate("Downloader", "the update folder cannot be opened: %1")
                           .arg(systemError(statError)));
        return false;
    }
    // The verdict comes from a fresh lstat of the path, so what is accepted is whatever holds the
    // name now.
    return isPrivateFolder(folder, why);
}

// lstat does not follow a link, so a link at the path fails the directory test.
bool isPrivateFolder(const QString &path, QString *why)
{
    struct stat info;
    if (::lstat(QFile::encodeName(QDir::cleanPath(path)).constData(), &info) != 0) {
        setReason(why, QCoreApplication::translate("Downloader", "the update folder is missing"));
        return false;
    }
    return isPrivate(info, why);
}
