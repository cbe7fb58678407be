// Loaded into the crash test program with LD_PRELOAD: every attempt to give
// a file a name ending in ".dmp" fails, as on a folder that lets files be
// written but not renamed.
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{

using SyscallFunction = long (*)(long, ...);
using LinkFunction = int (*)(const char *, const char *);

// Looked up before main: the crash callback runs in a signal handler.
SyscallFunction realSyscall = nullptr;
LinkFunction realLink = nullptr;

__attribute__((constructor)) void findRealFunctions()
{
    realSyscall = reinterpret_cast<SyscallFunction>(dlsym(RTLD_NEXT, "syscall"));
    realLink = reinterpret_cast<LinkFunction>(dlsym(RTLD_NEXT, "link"));
}

bool isDumpName(const char *path)
{
    const std::size_t length = path ? std::strlen(path) : 0;
    return length >= 4 && std::strcmp(path + length - 4, ".dmp") == 0;
}

} // namespace

extern "C" long syscall(long number, ...)
{
    va_list list;
    va_start(list, number);
    long arguments[6];
    for (long &argument : arguments)
        argument = va_arg(list, long);
    va_end(list);
#ifdef SYS_renameat2
    if (number == SYS_renameat2 && isDumpName(reinterpret_cast<const char *>(arguments[3]))) {
        errno = EPERM;
        return -1;
    }
#endif
    return realSyscall(number, arguments[0], arguments[1], arguments[2], arguments[3], arguments[4], arguments[5]);
}

extern "C" int link(const char *from, const char *to)
{
    if (isDumpName(to)) {
        errno = EPERM;
        return -1;
    }
    return realLink(from, to);
}
