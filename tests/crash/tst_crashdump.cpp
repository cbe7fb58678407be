// A real crash: the crash test program dies in a folder whose name has spaces
// and a semicolon; the dump must appear, reach the reporter as one argument,
// and name the crashing function once symbols are added.

#include "testenvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>

namespace {

const QRegularExpression
    DumpName(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.dmp$"));

QString writeStubReporter(const QString &path, const QString &record)
{
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return QString();
    script.write("#!/bin/sh\n{ printf '%s\\n' \"$#\"; printf '%s\\n' \"$@\"; } > '" + QFile::encodeName(record) +
                 ".part'\nmv '" + QFile::encodeName(record) + ".part' '" + QFile::encodeName(record) + "'\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QByteArray run(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return QByteArray();
    if (exitCode)
        *exitCode = process.exitCode();
    return process.readAllStandardOutput();
}

} // namespace

class TestCrashDump : public QObject
{
    Q_OBJECT

private slots:
    void crashWritesDumpAndStartsReporter()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString dumps = root.filePath(QStringLiteral("crash dumps; here"));
        QVERIFY(QDir().mkpath(dumps));
        const QString record = root.filePath(QStringLiteral("reporter record"));
        const QString reporter = writeStubReporter(root.filePath(QStringLiteral("stub reporter; with spaces")), record);

        // Core files allowed, so that the system's own handling would show.
        QProcess crashing;
        crashing.setWorkingDirectory(root.path());
        crashing.start(QStringLiteral("/bin/sh"),
                       {QStringLiteral("-c"), QStringLiteral("ulimit -c unlimited 2>/dev/null; exec \"$0\" \"$@\""),
                        QStringLiteral(KH_CRASH_TEST_PROGRAM), dumps, reporter});
        QVERIFY(crashing.waitForFinished(60000));
        QCOMPARE(crashing.exitStatus(), QProcess::CrashExit);
        QCOMPARE(crashing.exitCode(), SIGSEGV);
        QVERIFY(QDir(root.path()).entryList({QStringLiteral("core*")}).isEmpty());

        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 20000);
        const QStringList files = QDir(dumps).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        const QString dump = QDir(dumps).filePath(files.first());
        QVERIFY2(DumpName.match(files.first()).hasMatch(), qPrintable(files.first()));
        QCOMPARE(readLines(record), (QStringList{QStringLiteral("1"), dump}));
        // Readable by the user only: a dump holds the pages' memory.
        QCOMPARE(QFile::permissions(dump) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(QFileInfo(dump).size() > 0);

        // Symbols from dump_syms, laid out the way the stack walker looks for them.
        int exitCode = -1;
        const QByteArray symbols =
            run(QStringLiteral(KH_DUMP_SYMS), {QStringLiteral(KH_CRASH_TEST_PROGRAM)}, &exitCode);
        QCOMPARE(exitCode, 0);
        const QList<QByteArray> module = symbols.left(symbols.indexOf('\n')).split(' ');
        QCOMPARE(module.size(), 5); // MODULE Linux x86_64 <id> <name>
        const QString symbolDir = root.filePath(
            QStringLiteral("symbols/%1/%2").arg(QString::fromLatin1(module[4]), QString::fromLatin1(module[3])));
        QVERIFY(QDir().mkpath(symbolDir));
        QFile symbolFile(symbolDir + QLatin1Char('/') + QString::fromLatin1(module[4]) + QStringLiteral(".sym"));
        QVERIFY(symbolFile.open(QIODevice::WriteOnly));
        symbolFile.write(symbols);
        symbolFile.close();

        const QString walk = QString::fromUtf8(
            run(QStringLiteral(KH_MINIDUMP_STACKWALK), {dump, root.filePath(QStringLiteral("symbols"))}, &exitCode));
        QCOMPARE(exitCode, 0);
        QVERIFY2(walk.contains(QLatin1String("SIGSEGV")), qPrintable(walk.left(2000)));
        // The crashing thread's first frame is the function that crashed.
        const QRegularExpression firstFrame(QStringLiteral("\\(crashed\\)\\s*\\n\\s*0\\s+(\\S+)!(\\S+)"));
        const QRegularExpressionMatch frame = firstFrame.match(walk);
        QVERIFY2(frame.hasMatch(), qPrintable(walk.left(2000)));
        QVERIFY2(frame.captured(2).startsWith(QLatin1String("crashOnPurpose")), qPrintable(frame.captured(0)));
    }

    // No dump can be written: the reporter is started all the same, with the
    // path the dump would have had.
    void reporterStartsWithoutDump()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString dumps = root.filePath(QStringLiteral("no such folder"));
        const QString record = root.filePath(QStringLiteral("reporter record"));
        const QString reporter = writeStubReporter(root.filePath(QStringLiteral("stub reporter")), record);

        QProcess crashing;
        crashing.start(QStringLiteral(KH_CRASH_TEST_PROGRAM), {dumps, reporter});
        QVERIFY(crashing.waitForFinished(60000));
        QCOMPARE(crashing.exitStatus(), QProcess::CrashExit);

        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 20000);
        const QStringList arguments = readLines(record);
        QCOMPARE(arguments.size(), 2);
        QCOMPARE(arguments.at(0), QStringLiteral("1"));
        const QFileInfo wouldBe(arguments.at(1));
        QCOMPARE(wouldBe.path(), dumps);
        QVERIFY2(DumpName.match(wouldBe.fileName()).hasMatch(), qPrintable(wouldBe.fileName()));
        QVERIFY(!wouldBe.exists());
    }

    // The dump is written but cannot be renamed: the reporter is still told
    // the UUID name, not the crash library's own one.
    void renameFailureStillGivesTheUuidName()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString dumps = root.filePath(QStringLiteral("dumps"));
        QVERIFY(QDir().mkpath(dumps));
        const QString record = root.filePath(QStringLiteral("reporter record"));
        const QString reporter = writeStubReporter(root.filePath(QStringLiteral("stub reporter")), record);

        QProcess crashing;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KH_FAIL_RENAME_LIBRARY));
        crashing.setProcessEnvironment(environment);
        crashing.start(QStringLiteral(KH_CRASH_TEST_PROGRAM), {dumps, reporter});
        QVERIFY(crashing.waitForFinished(60000));
        QCOMPARE(crashing.exitStatus(), QProcess::CrashExit);

        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 20000);
        const QStringList arguments = readLines(record);
        QCOMPARE(arguments.size(), 2);
        const QFileInfo told(arguments.at(1));
        QCOMPARE(told.path(), dumps);
        QVERIFY2(DumpName.match(told.fileName()).hasMatch(), qPrintable(told.fileName()));
        // The dump itself kept the library's name, with the same digits.
        const QStringList files = QDir(dumps).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY(files.first() != told.fileName());
        QCOMPARE(QString(files.first()).remove(QLatin1Char('-')), told.fileName().remove(QLatin1Char('-')));
    }
};

KH_TEST_MAIN(TestCrashDump)
#include "tst_crashdump.moc"
