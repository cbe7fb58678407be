/*
 * Tests the crash handler singleton, the dump-name helpers and the reporter launch.
 * DumpName::toUuidPath and formatDecimal write into fixed buffers pre-filled with marker bytes, so
 * any write past the stated size shows up. Reporter launches run a shell stub that records what it
 * received, and the test waits for that record file. All slots share CrashHandler::instance(), and
 * Qt Test runs private slots in declaration order, so the install tests at the end depend on the
 * order of the slots.
 */
#include "crash/crashhandler.h"
#include "crash/dumpname.h"
#include "crash/reporterlaunch.h"
#include "settings/settings.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <climits>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// The current handler of SIGSEGV, to see whether anything was installed.
void *segvHandler()
{
    // A null new action makes sigaction only read the current one. Which union member to return
    // depends on SA_SIGINFO, so the pointer can be compared before and after an install.
    struct sigaction action = {};
    sigaction(SIGSEGV, nullptr, &action);
    return (action.sa_flags & SA_SIGINFO) ? reinterpret_cast<void *>(action.sa_sigaction)
                                          : reinterpret_cast<void *>(action.sa_handler);
}

// A stand-in reporter: records, in "record" beside itself, how many
// arguments it got, whether the file descriptor `openFd` reached it, its
// blocked and ignored signals, and then each argument.
QString writeStubReporter(const QString &folder, int openFd)
{
    // The space in the name makes the launch run a program whose path holds a space.
    const QString path = folder + QStringLiteral("/stub reporter");
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return QString();
    // The script checks /proc/$$/fd/<openFd> to see whether the descriptor survived exec. It keeps
    // only the SigBlk and SigIgn lines of its status, strips all whitespace from them, and ends
    // each with one space. It writes to record.part and then renames it, so a wait on record never
    // reads a half-written file.
    script.write(QByteArray("#!/bin/sh\n"
                            "record=\"$(dirname \"$0\")/record\"\n"
                            "inherited=no\n"
                            "[ -e \"/proc/$$/fd/") +
                 QByteArray::number(openFd) +
                 "\" ] && inherited=yes\n"
                 "signals=$(grep -E '^Sig(Blk|Ign):' /proc/$$/status | tr -d ' \\t' | tr '\\n' ' ')\n"
                 "{ printf '%s\\n' \"$#\" \"$inherited\" \"$signals\"; printf '%s\\n' \"$@\"; } > \"$record.part\"\n"
                 "mv \"$record.part\" \"$record\"\n");
    script.close();
    // Owner-only read, write and execute; without the execute bit the launch would fail.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A missing file gives an empty list. Empty lines are dropped, so a trailing newline adds no
// entry.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestCrashHandler : public QObject
{
    Q_OBJECT

private slots:
    // Only a final component of lower-case hex in 8-4-4-8-8 groups ending in .dmp is regrouped to
    // 8-4-4-4-12; for example, -01234567-89abcdef.dmp becomes -0123-456789abcdef.dmp. Folders
    // before it are copied unchanged. An empty expected value means the call must fail.
    void uuidDumpPath_data()
    {
        QTest::addColumn<QByteArray>("libraryPath");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("temp folder") << QByteArray("/tmp/0123abcd-4567-89ef-01234567-89abcdef.dmp")
                                     << QByteArray("/tmp/0123abcd-4567-89ef-0123-456789abcdef.dmp");
        QTest::newRow("spaces and semicolon") << QByteArray("/tmp/a b;c/ffffffff-0000-1111-22223333-44445555.dmp")
                                              << QByteArray("/tmp/a b;c/ffffffff-0000-1111-2222-333344445555.dmp");
        QTest::newRow("folder looks like an id too")
            << QByteArray("/x/0123abcd-4567-89ef-01234567-89abcdef.dmp/0123abcd-4567-89ef-01234567-89abcdef.dmp")
            << QByteArray("/x/0123abcd-4567-89ef-01234567-89abcdef.dmp/0123abcd-4567-89ef-0123-456789abcdef.dmp");
        QTest::newRow("already grouped") << QByteArray("/tmp/0123abcd-4567-89ef-0123-456789abcdef.dmp") << QByteArray();
        QTest::newRow("upper case") << QByteArray("/tmp/0123ABCD-4567-89ef-01234567-89abcdef.dmp") << QByteArray();
        QTest::newRow("other suffix") << QByteArray("/tmp/0123abcd-4567-89ef-01234567-89abcdef.txt") << QByteArray();
        QTest::newRow("longer name") << QByteArray("/tmp/x0123abcd-4567-89ef-01234567-89abcdef.dmp") << QByteArray();
        QTest::newRow("too short") << QByteArray("/tmp/.dmp") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void uuidDumpPath()
    {
        QFETCH(QByteArray, libraryPath);
        QFETCH(QByteArray, expected);
        char out[PATH_MAX];
        // A non-empty marker, so on failure the call itself must write the terminator for the
        // output to compare equal to an empty array.
        out[0] = 'x';
        QCOMPARE(DumpName::toUuidPath(libraryPath.constData(), out, sizeof out), !expected.isEmpty());
        QCOMPARE(QByteArray(out), expected);
        if (!expected.isEmpty()) {
            const QRegularExpression uuid(
                QStringLiteral("/[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.dmp$"));
            QVERIFY(uuid.match(QString::fromLatin1(out)).hasMatch());
        }
    }

    void uuidDumpPathNeverWritesPastTheBuffer()
    {
        const QByteArray path("/tmp/0123abcd-4567-89ef-01234567-89abcdef.dmp");
        char out[64];
        memset(out, '#', sizeof out);
        // A size equal to the path length leaves no room for the terminator, so the call fails,
        // clears only out[0] and leaves out[1] alone. With one more byte it succeeds, and the byte
        // after the terminator stays untouched.
        QVERIFY(!DumpName::toUuidPath(path.constData(), out, size_t(path.size())));
        QCOMPARE(out[0], '\0');
        QCOMPARE(out[1], '#');
        QVERIFY(DumpName::toUuidPath(path.constData(), out, size_t(path.size()) + 1));
        QCOMPARE(out[path.size()], '\0');
        QCOMPARE(out[path.size() + 1], '#');
    }

    // room counts the terminator: 1234 needs 5 bytes, so room 5 fits, while room 4 writes nothing
    // and returns 0. LONG_MIN is checked against Qt's own formatting.
    void formatDecimal_data()
    {
        QTest::addColumn<long>("value");
        QTest::addColumn<int>("room");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("zero") << 0L << 8 << QByteArray("0");
        QTest::newRow("errno") << long(ENOENT) << 8 << QByteArray("2");
        QTest::newRow("negative") << -13L << 8 << QByteArray("-13");
        QTest::newRow("smallest") << LONG_MIN << 24 << QByteArray::number(qlonglong(LONG_MIN));
        QTest::newRow("exact fit") << 1234L << 5 << QByteArray("1234");
        QTest::newRow("no room for the end") << 1234L << 4 << QByteArray();
    }
    void formatDecimal()
    {
        QFETCH(long, value);
        QFETCH(int, room);
        QFETCH(QByteArray, expected);
        char out[32];
        memset(out, '#', sizeof out);
        // The result is the character count without the terminator, and out[room] must keep its
        // marker whether or not the value fitted.
        const size_t written = DumpName::formatDecimal(value, out, size_t(room));
        QCOMPARE(int(written), expected.size());
        if (!expected.isEmpty())
            QCOMPARE(QByteArray(out), expected);
        QCOMPARE(out[room], '#');
    }

    // A relative name resolves against the current folder when a file of that name exists there.
    // Otherwise it resolves against the application folder, with the dots cleaned. Absolute paths
    // are kept exactly as given.
    void setReporter_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");
        const QString appDir = QCoreApplication::applicationDirPath();
        // "<here>" stands for the current folder while the test runs.
        QTest::newRow("relative, present here") << "present reporter"
                                                << "<here>/present reporter";
        QTest::newRow("relative, missing") << "KHCrashReporter" << appDir + "/KHCrashReporter";
        QTest::newRow("relative with dots, missing")
            << "../bin/./KHCrashReporter" << QDir::cleanPath(appDir + "/../bin/KHCrashReporter");
        QTest::newRow("absolute, missing") << "/nowhere/at all/KHCrashReporter"
                                           << "/nowhere/at all/KHCrashReporter";
        QTest::newRow("absolute, not clean") << "/nowhere/../KHCrashReporter"
                                             << "/nowhere/../KHCrashReporter";
    }
    void setReporter()
    {
        QFETCH(QString, given);
        QFETCH(QString, expected);
        QTemporaryDir here;
        QVERIFY(here.isValid());
        const QString previous = QDir::currentPath();
        // The current folder is restored before the compare, so a compare failure does not leave
        // later slots in the temporary folder.
        QVERIFY(QDir::setCurrent(here.path()));
        QFile present(QStringLiteral("present reporter"));
        QVERIFY(present.open(QIODevice::WriteOnly));
        present.close();

        QVERIFY(CrashHandler::instance().setReporter(given));
        QDir::setCurrent(previous);
        QCOMPARE(CrashHandler::instance().reporterPath(), QString(expected).replace("<here>", here.path()));
    }

    void tooLongReporterIsRefused()
    {
        QVERIFY(CrashHandler::instance().setReporter(QStringLiteral("/usr/bin/true")));
        // One character longer than ReporterLaunch::MaxProgramLength. A valid path is set first,
        // which shows that a refused path also clears the earlier one, so a later start fails
        // instead of running the old program.
        const QString tooLong = QLatin1Char('/') + QString(ReporterLaunch::MaxProgramLength, QLatin1Char('x'));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The crash reporter path is too long")));
        QVERIFY(!CrashHandler::instance().setReporter(tooLong));
        QVERIFY(CrashHandler::instance().reporterPath().isEmpty());
        QVERIFY(!ReporterLaunch::start("/tmp/some.dmp"));
    }

    // One argument, whatever the dump path holds; no file of ours leaks into
    // the reporter.
    void reporterGetsTheDumpPathAsOneArgument_data()
    {
        QTest::addColumn<QByteArray>("dumpPath");
        QTest::newRow("spaces") << QByteArray("/tmp/crash dumps/0123abcd-4567-89ef-0123-456789abcdef.dmp");
        QTest::newRow("shell characters") << QByteArray("/tmp/a;b & $(c) `d` 'e\" *.dmp");
        QTest::newRow("non-ASCII") << QByteArray("/tmp/崩溃 报告/x.dmp");
    }
    void reporterGetsTheDumpPathAsOneArgument()
    {
        QFETCH(QByteArray, dumpPath);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // A descriptor above the standard three, open across exec. The stub must still report it
        // as not inherited.
        const int open = ::open("/dev/null", O_RDONLY); // deliberately not close-on-exec
        QVERIFY(open > 2);
        const QString stub = writeStubReporter(folder.path(), open);
        const QString record = folder.filePath(QStringLiteral("record"));

        // As inside the crash handler: a signal blocked, another ignored.
        sigset_t blocked, previousMask;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGUSR1);
        // SIGUSR1 is blocked and SIGPIPE ignored before the launch, and the previous states are
        // saved. The expected record needs both masks to be zero in the child.
        pthread_sigmask(SIG_BLOCK, &blocked, &previousMask);
        struct sigaction ignore = {}, previousPipe = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &previousPipe);

        QVERIFY(CrashHandler::instance().setReporter(stub));
        const bool started = ReporterLaunch::start(dumpPath.constData());
        // Restored as soon as start returns and before any QVERIFY, so a failure cannot leave the
        // signal state changed for later slots.
        pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
        sigaction(SIGPIPE, &previousPipe, nullptr);
        ::close(open);
        QVERIFY(started);
        // The expected lines are the argument count 1, "no" for the descriptor, both masks empty,
        // and then the path unchanged.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
        QCOMPARE(readLines(record), (QStringList{"1", "no", "SigBlk:0000000000000000 SigIgn:0000000000000000 ",
                                                 QString::fromLocal8Bit(dumpPath)}));
    }

    void missingReporterIsReported()
    {
        // setReporter accepts a missing absolute path; only the launch reports that it cannot run.
        QVERIFY(CrashHandler::instance().setReporter(QStringLiteral("/nowhere/KHCrashReporter")));
        QVERIFY(!ReporterLaunch::start("/tmp/x.dmp"));
    }

    // Runs before the handler is installed: the process-wide handler can be
    // installed only once.
    void privateDeploymentInstallsNothing()
    {
        void *const before = segvHandler();
        writeSetting(Keys::IsEnablePrivateDeployment, true);
        QVERIFY(!installCrashHandler());
        QVERIFY(!CrashHandler::instance().isInstalled());
        QVERIFY(CrashHandler::instance().dumpDirectory().isEmpty());
        QCOMPARE(segvHandler(), before);
    }

    // With the setting off the install goes ahead. Dumps then go to the system temporary folder,
    // and the reporter defaults to KHCrashReporter beside the application.
    void installsIntoTheTemporaryFolder()
    {
        writeSetting(Keys::IsEnablePrivateDeployment, false);
        void *const before = segvHandler();
        QVERIFY(installCrashHandler());
        QVERIFY(CrashHandler::instance().isInstalled());
        QCOMPARE(CrashHandler::instance().dumpDirectory(), QDir::tempPath());
        QCOMPARE(CrashHandler::instance().reporterPath(),
                 QCoreApplication::applicationDirPath() + QStringLiteral("/KHCrashReporter"));
        QVERIFY(segvHandler() != before);
    }

    void secondInitKeepsTheFirstHandler()
    {
        // Needs the handler installed by the previous slot.
        QVERIFY(CrashHandler::instance().isInstalled());
        const QString firstDirectory = CrashHandler::instance().dumpDirectory();
        void *const installed = segvHandler();
        CrashHandler::instance().setReporter(QStringLiteral("/somewhere/else"));

        QTemporaryDir other;
        // A second init with another folder keeps the first dump folder and handler but resets the
        // reporter path, undoing the setReporter call above.
        CrashHandler::instance().init(other.path());
        QCOMPARE(CrashHandler::instance().dumpDirectory(), firstDirectory);
        QCOMPARE(segvHandler(), installed);
        // The reporter is set again.
        QCOMPARE(CrashHandler::instance().reporterPath(),
                 QCoreApplication::applicationDirPath() + QStringLiteral("/KHCrashReporter"));
    }
};

KH_TEST_MAIN(TestCrashHandler)
#include "tst_crashhandler.moc"
