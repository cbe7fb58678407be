/*
 * Opens a downloaded installer once and does everything through that descriptor: ownership and
 * mode checks, hashing with pread, and starting with fexecve, so no step looks the path up again.
 * Starting uses a double fork. The child starts a new session and exits at once, and the
 * grandchild becomes the installer. A close-on-exec pipe tells the parent whether the exec failed.
 */
#include "update/installerfile.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace
{

// The number of bytes pread reads per step while hashing; the buffer is allocated once per digest.
constexpr size_t ReadChunk = 1024 * 1024;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Repeats a system call only while it fails with EINTR; any other result, success or error, is
// returned as it is, with errno kept.
template <typename Call> auto retryOnInterrupt(Call call)
{
    decltype(call()) result;
    do
        result = call();
    while (result == -1 && errno == EINTR);
    return result;
}

} // namespace

InstallerFile::InstallerFile(const QString &path) : m_path(path)
{
    // Non-blocking, so a pipe put in its place cannot stall the open.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // O_NOFOLLOW makes a symbolic link fail with ELOOP, which gets its own message.
    if (fd < 0) {
        m_error =
            errno == ELOOP ? QCoreApplication::translate("Downloader", "the installer is a link") : systemError(errno);
        return;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        m_error = systemError(errno);
        ::close(fd);
        return;
    }
    // All four must hold: a regular file, owned by the effective user, writable by neither group
    // nor others, and with exactly one hard link, so no other name refers to these bytes.
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) ||
        info.st_nlink != 1) {
        m_error =
            QCoreApplication::translate("Downloader", "the installer is not a file of yours that only you can change");
        ::close(fd);
        return;
    }
    // Only a descriptor that passed every check is kept. On any failure m_fd stays -1, isOpen is
    // false, and the later calls return at once.
    m_fd = fd;
}

InstallerFile::~InstallerFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QByteArray InstallerFile::sha256()
{
    if (m_fd < 0)
        return QByteArray();
    // OpenSSL's digest uses the processor's SHA instructions where there are any.
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return QByteArray();
    std::vector<char> buffer(ReadChunk);
    // Reading at an explicit offset leaves the descriptor's file position untouched.
    off_t offset = 0;
    for (;;) {
        const ssize_t read = retryOnInterrupt([&] { return ::pread(m_fd, buffer.data(), buffer.size(), offset); });
        if (read < 0) {
            m_error = systemError(errno);
            return QByteArray();
        }
        // Zero bytes read means end of file. An empty file therefore yields the SHA-256 of no
        // bytes, not an empty result.
        if (read == 0)
            break;
        if (EVP_DigestUpdate(context.get(), buffer.data(), size_t(read)) != 1)
            return QByteArray();
        offset += read;
    }
    // The buffer is sized for the largest digest and then cut to the length OpenSSL reports, 32
    // bytes for SHA-256.
    QByteArray digest(EVP_MAX_MD_SIZE, '\0');
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), reinterpret_cast<unsigned char *>(digest.data()), &length) != 1)
        return QByteArray();
    digest.resize(int(length));
    return digest;
}

bool InstallerFile::startDetached(const QStringList &arguments)
{
    if (m_fd < 0)
        return false;
    // The mode is changed through the descriptor, so it applies to the checked file. S_IRWXU sets
    // 0700, which clears any group or other bits.
    if (::fchmod(m_fd, S_IRWXU) != 0) {
        m_error = systemError(errno);
        return false;
    }
    // Everything the children use is made before fork(): after it, only calls
    // that are safe in a child of a threaded process.
    std::vector<QByteArray> storage{QFile::encodeName(m_path)};
    for (const QString &argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    // argv is the path as argv[0], then the arguments, then the null terminator exec needs. The
    // pointers point into storage, which must stay alive until the exec.
    std::vector<char *> argv;
    for (QByteArray &argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int fd = m_fd;

    // The grandchild reports a failed exec through this pipe; a successful
    // one closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        m_error = systemError(errno);
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        m_error = systemError(errno);
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    // A new session separates the installer from the client's process group and terminal. The
    // child then forks again and exits, so the installer is never this process's child and never
    // needs reaping.
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild != 0) {
            // A failed second fork is reported like a failed exec. After a successful fork nothing
            // is written, and the child exits at once so the parent's waitpid returns quickly.
            int error = grandchild < 0 ? errno : 0;
            if (error)
                retryOnInterrupt([&] { return ::write(report[1], &error, sizeof error); });
            ::_exit(0);
        }
        // A script's interpreter reads the script as /dev/fd/N, so the
        // descriptor stays open across the exec.
        ::fcntl(fd, F_SETFD, 0);
        ::fexecve(fd, argv.data(), environ);
        // Reached only when fexecve failed. The errno goes back to the parent, and 127 is the
        // usual exit status for a command that could not run.
        int error = errno;
        retryOnInterrupt([&] { return ::write(report[1], &error, sizeof error); });
        ::_exit(127);
    }
    ::close(report[1]);
    // Reaps the short-lived child so no zombie is left.
    retryOnInterrupt([&] { return ::waitpid(child, nullptr, 0); });
    int error = 0;
    // The read blocks until every write end is closed: the child's when it exits, and the
    // grandchild's by close-on-exec on a successful exec or when it exits. A full int means
    // failure with that errno; end of file means the installer started.
    const ssize_t got = retryOnInterrupt([&] { return ::read(report[0], &error, sizeof error); });
    ::close(report[0]);
    if (got == ssize_t(sizeof error)) {
        m_error = systemError(error);
        return false;
    }
    return true;
}
