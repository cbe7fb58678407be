// The crash library's headers insist on this before <inttypes.h> is first seen.
#define __STDC_FORMAT_MACROS

#include "crash/crashhandler.h"

#include "crash/dumpname.h"
#include "crash/reporterlaunch.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "client/linux/handler/exception_handler.h"

namespace {

#ifdef Q_OS_WIN
constexpr char ExecutableSuffix[] = ".exe";
#else
constexpr char ExecutableSuffix[] = "";
#endif

// Never set: the system's own crash handling would only run after ours if
// this were true, and the answer to the library is always "handled".
constexpr bool LetSystemHandleCrashes = false;

char uuidDumpPath[PATH_MAX];

// Renames without replacing anything that is already there.
bool renameDump(const char *from, const char *to)
{
#if defined(SYS_renameat2)
    constexpr unsigned NoReplace = 1; // RENAME_NOREPLACE
    if (::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, NoReplace) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    if (::link(from, to) != 0)
        return false;
    ::unlink(from);
    return true;
}

// Runs in the crashed process's signal handler: allocates nothing and makes
// only calls that are safe there.
bool dumpWritten(const google_breakpad::MinidumpDescriptor &descriptor, void *, bool succeeded)
{
    const char *path = descriptor.path();
    if (DumpName::toUuidPath(path, uuidDumpPath, sizeof uuidDumpPath)) {
        // The reporter is always told the UUID name: the one the dump has,
        // or would have had when it was not written or could not be renamed.
        if (succeeded)
            renameDump(path, uuidDumpPath);
        path = uuidDumpPath;
    }
    ReporterLaunch::start(path);
    // Handled: the library lets the signal end the process, and the system's
    // own crash handling (a core file, a core-dump service) must not follow.
    if (!LetSystemHandleCrashes)
        ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    return !LetSystemHandleCrashes;
}

} // namespace

CrashHandler &CrashHandler::instance()
{
    static CrashHandler handler;
    return handler;
}

CrashHandler::CrashHandler() = default;

// The library puts the previous signal handlers back when it is destroyed.
CrashHandler::~CrashHandler() = default;

void CrashHandler::init(const QString &dumpDirectory)
{
    if (!m_handler && !dumpDirectory.isEmpty()) {
        const google_breakpad::MinidumpDescriptor descriptor(QFile::encodeName(dumpDirectory).toStdString());
        m_handler =
            std::make_unique<google_breakpad::ExceptionHandler>(descriptor, nullptr, dumpWritten, nullptr, true, -1);
    }
    // Always the copy beside the client, never one in the current folder.
    setReporter(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(ReporterName) +
                QLatin1String(ExecutableSuffix));
}

bool CrashHandler::setReporter(const QString &path)
{
    QString reporter = path;
    if (QFileInfo(path).isRelative()) {
        if (QFileInfo::exists(path))
            reporter = QFileInfo(path).absoluteFilePath();
        else
            reporter = QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + path +
                                       QLatin1String(ExecutableSuffix));
    }
    if (ReporterLaunch::setProgram(QFile::encodeName(reporter)))
        return true;
    qWarning("The crash reporter path is too long: %s", qPrintable(reporter));
    return false;
}

QString CrashHandler::dumpDirectory() const
{
    if (!m_handler)
        return QString();
    return QFile::decodeName(QByteArray::fromStdString(m_handler->minidump_descriptor().directory()));
}

QString CrashHandler::reporterPath() const
{
    return QFile::decodeName(ReporterLaunch::program());
}

bool installCrashHandler()
{
    if (isPrivateDeployment())
        return false;
    CrashHandler::instance().init(QDir::tempPath());
    return true;
}
