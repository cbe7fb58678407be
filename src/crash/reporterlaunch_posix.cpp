#include "crash/reporterlaunch.h"

#include "crash/dumpname.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace ReporterLaunch {

namespace {

// Filled in at install time; read, never written, while crashing.
char programBuffer[MaxProgramLength + 1];
char *argumentVector[3] = {programBuffer, nullptr, nullptr};
int highestDescriptor = 1024;

void writeText(const char *text)
{
    std::size_t length = 0;
    while (text[length])
        ++length;
    while (length > 0) {
        const ssize_t written = ::write(STDERR_FILENO, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= std::size_t(written);
    }
}

void reportFailure(int error)
{
    char number[24];
    DumpName::formatDecimal(error, number, sizeof number);
    writeText("Starting the crash reporter failed (");
    writeText(number);
    writeText(").\n");
}

// fork() of the C library runs fork handlers and takes its own locks, which
// the crashed thread may hold; the bare system call does neither.
pid_t bareFork()
{
#ifdef SYS_fork
    return pid_t(::syscall(SYS_fork));
#else
    return pid_t(::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0));
#endif
}

void closeDescriptorsFrom(int first, int last)
{
    if (first > last)
        return;
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, unsigned(first), unsigned(last), 0u) == 0)
        return;
#endif
    for (int fd = first; fd <= last && fd <= highestDescriptor; ++fd)
        ::close(fd);
}

[[noreturn]] void runReporter(int statusPipe)
{
    // The crash handler runs with the crash signals blocked; the reporter
    // must not inherit that.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Ignored signals (the engine ignores SIGPIPE) would stay ignored across exec.
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    for (int number = 1; number < NSIG; ++number)
        sigaction(number, &byDefault, nullptr);
    // Its own session: the end of the crashed process or its terminal does
    // not take the reporter along.
    ::setsid();
    // Only the standard streams and the status pipe (closed by exec) stay open.
    closeDescriptorsFrom(3, statusPipe - 1);
    closeDescriptorsFrom(statusPipe + 1, ~0u >> 1);
    ::execve(programBuffer, argumentVector, environ);
    const int error = errno;
    (void)!::write(statusPipe, &error, sizeof error);
    ::_exit(127);
}

} // namespace

bool setProgram(const QByteArray &path)
{
    programBuffer[0] = '\0';
    if (path.isEmpty() || path.size() > MaxProgramLength || path.contains('\0'))
        return false;
    for (int i = 0; i < path.size(); ++i)
        programBuffer[i] = path.at(i);
    programBuffer[path.size()] = '\0';
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        highestDescriptor = int(qMin<rlim_t>(limit.rlim_cur, 1 << 20));
    return true;
}

QByteArray program()
{
    return QByteArray(programBuffer);
}

bool start(const char *dumpPath)
{
    if (!programBuffer[0]) {
        writeText("No crash reporter is set.\n");
        return false;
    }
    argumentVector[1] = const_cast<char *>(dumpPath);

    // The child tells through this pipe why exec failed; a successful exec
    // closes it with no word.
    int status[2];
    if (::pipe2(status, O_CLOEXEC) != 0) {
        reportFailure(errno);
        return false;
    }
    const pid_t child = bareFork();
    if (child == 0)
        runReporter(status[1]);
    const int forkError = errno;
    ::close(status[1]);
    if (child < 0) {
        ::close(status[0]);
        reportFailure(forkError);
        return false;
    }
    int execError = 0;
    ssize_t got;
    do {
        got = ::read(status[0], &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    ::close(status[0]);
    if (got == ssize_t(sizeof execError)) {
        // The child has ended already; collect it.
        ::waitpid(child, nullptr, 0);
        reportFailure(execError);
        return false;
    }
    return true;
}

} // namespace ReporterLaunch
