/*
 * Prepares and guards the test process environment. The constructor makes a temporary profile and,
 * unless freeze() has run, writes HOME, the XDG folders and web-engine variables into the process.
 * setVariable() and unsetVariable() add to that until freeze() snapshots every entry and the C
 * library's table pointer. After that, checkedExitCode() turns any difference into a failure.
 * Ports are held by listening loopback sockets in a table keyed by purpose, and
 * passesInChildProcess() reruns this binary for one test function.
 */
#include "testenvironment.h"

#include <QDir>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

extern char **environ;

namespace
{

// Each row pairs a variable with its folder under the profile's home.
const char *const FolderVariables[][2] = {
    {"XDG_CONFIG_HOME", ".config"},
    {"XDG_DATA_HOME", ".local/share"},
    {"XDG_CACHE_HOME", ".cache"},
    {"XDG_RUNTIME_DIR", "runtime"},
};

// socket is -1 once the descriptor has been taken or closed.
struct Reservation {
    int port = 0;
    int socket = -1;
};

// By purpose; there are a few per test at most.
QHash<QByteArray, Reservation> &reservations()
{
    static QHash<QByteArray, Reservation> table;
    return table;
}

// Set by freeze() for the rest of the process; later constructors and setters check it.
bool frozen = false;

constexpr char QtTestRunningVariable[] = "QT_QTESTLIB_RUNNING";
constexpr char QtTestRunningValue[] = "1";

// qFatal aborts the program, so a late change is caught where it is made rather than at the end.
void refuseWhenFrozen(const char *name)
{
    if (frozen)
        qFatal("%s is set after the test started; declare it in prepareEnvironment()", name);
}

QByteArrayList currentEnvironment()
{
    QByteArrayList entries;
    for (char **entry = environ; entry && *entry; ++entry)
        entries << QByteArray(*entry);
    // Sorted so the comparison in checkedExitCode() ignores the table's order.
    std::sort(entries.begin(), entries.end());
    return entries;
}

QByteArray nameOf(const QByteArray &entry)
{
    // An entry without '=' gives -1 here, and left() then returns the whole entry.
    return entry.left(entry.indexOf('='));
}

} // namespace

static void initResources()
{
    // Q_INIT_RESOURCE must be used outside any namespace, hence this global helper.
    Q_INIT_RESOURCE(resources);
}

TestEnvironment::TestEnvironment() : m_dir(QDir::tempPath() + QLatin1String("/khtest-XXXXXX"))
{
    // The folders are made even when frozen, so a child process can use them.
    const QProcessEnvironment env = isolatedEnvironment(m_dir.path());
    initResources();
    // One made while the test runs is a profile for a child process only.
    if (frozen)
        return;
    for (const QString &name : env.keys())
        qputenv(name.toLocal8Bit().constData(), env.value(name).toLocal8Bit());
    // QTest::qExec sets this once the application object exists; set to the
    // same value here, that write finds the C library's table as it is.
    qputenv(QtTestRunningVariable, QtTestRunningValue);
}

QString TestEnvironment::home() const
{
    return m_dir.path() + QLatin1String("/home");
}

void TestEnvironment::setVariable(const char *name, const QString &value)
{
    refuseWhenFrozen(name);
    qputenv(name, value.toLocal8Bit());
}

void TestEnvironment::unsetVariable(const char *name)
{
    refuseWhenFrozen(name);
    qunsetenv(name);
}

int TestEnvironment::reservePort(const char *purpose)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 in the zeroed address lets the kernel choose one, and getsockname() reads back which.
    // Any failed step aborts the test.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(fd, SOMAXCONN) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        qFatal("could not hold a loopback port for %s", purpose);
    const int port = ntohs(address.sin_port);
    // The socket stays open and listening, so no other process can take the port until it is taken
    // or released. A purpose reserved again replaces the table entry.
    reservations().insert(purpose, {port, fd});
    return port;
}

int TestEnvironment::reservedPort(const char *purpose)
{
    // An unknown purpose yields a default Reservation, so port 0.
    return reservations().value(purpose).port;
}

int TestEnvironment::takeReservedSocket(int port)
{
    for (Reservation &reservation : reservations()) {
        if (reservation.port == port) {
            const int fd = reservation.socket;
            // Cleared so a second take, or a later release, finds -1 and leaves the descriptor to
            // the caller; the port stays listed for reservedPort().
            reservation.socket = -1;
            return fd;
        }
    }
    return -1;
}

void TestEnvironment::releaseReservedPort(int port)
{
    const int fd = takeReservedSocket(port);
    if (fd >= 0)
        ::close(fd);
}

void TestEnvironment::freeze()
{
    m_frozen = currentEnvironment();
    m_frozenTable = environ;
    frozen = true;
}

int TestEnvironment::checkedExitCode(int code) const
{
    const QByteArrayList now = currentEnvironment();
    // Both must match: identical text with a moved table still fails.
    if (now == m_frozen && environ == m_frozenTable)
        return code;
    // Set or changed ones with their values, removed ones by name.
    QByteArrayList changed, names;
    // E.g. FOO=1 frozen and FOO=2 now is reported once, as FOO=2, because its name is then skipped
    // in the unset pass below.
    for (const QByteArray &entry : now) {
        if (!m_frozen.contains(entry)) {
            changed << entry;
            names << nameOf(entry);
        }
    }
    for (const QByteArray &entry : m_frozen)
        if (!now.contains(entry) && !names.contains(nameOf(entry)))
            changed << "unset " + nameOf(entry);
    std::fprintf(stderr,
                 "FAIL: the environment changed while the test ran (%s); it may change only before the "
                 "application object exists\n",
                 changed.isEmpty() ? "a variable was added and removed again" : changed.join(", ").constData());
    // A passing run becomes 1; an already failing code is kept.
    return code == 0 ? 1 : code;
}

QString loopbackUrl(int port)
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

bool passesInChildProcess(const char *function, const QProcessEnvironment &added)
{
    // added overrides same-named variables of this process.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(added);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(function)});
    // A two-minute timeout, a crash or a nonzero exit all count as failure; channels are merged so
    // readAll() shows both.
    const bool passed =
        child.waitForFinished(120000) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (!passed)
        std::fprintf(stderr, "%s in a child process:\n%s\n", function, child.readAll().constData());
    return passed;
}

QProcessEnvironment TestEnvironment::isolatedEnvironment(const QString &root)
{
    QProcessEnvironment env;
    const QString home = root + QLatin1String("/home");
    env.insert(QStringLiteral("HOME"), home);
    for (const auto &row : FolderVariables) {
        const QString path = home + QLatin1Char('/') + QLatin1String(row[1]);
        QDir().mkpath(path);
        env.insert(QLatin1String(row[0]), path);
    }
    // Made owner-only, the mode an XDG runtime directory requires.
    QFile::setPermissions(home + QLatin1String("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                 QFileDevice::ExeOwner);
    // Downloads go to a folder inside the profile, never the real one.
    const QString downloads = home + QLatin1String("/Downloads");
    // Only the folder is made; no variable points to it.
    QDir().mkpath(downloads);
    // The web engine refuses its sandbox as root; only then do we turn it off.
    if (::geteuid() == 0)
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
               QStringLiteral("--disable-gpu-shader-disk-cache --disable-background-networking"));
    return env;
}
