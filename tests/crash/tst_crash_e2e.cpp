// The real client, crashed from outside with SIGSEGV: unless the deployment
// is private, a dump appears in the temporary folder and the real reporter
// shows it.

#include "e2esession.h"
#include "settings/settings.h"
#include "testenvironment.h"

#include <QDirIterator>
#include <QRegularExpression>

#include <csignal>

namespace {

// Processes running `program` whose first argument begins with `prefix`.
QList<qint64> processesOf(const QString &program, const QString &prefix)
{
    QList<qint64> found;
    // The canonical path matches the resolved /proc/<pid>/exe target even when the build path goes
    // through symlinks.
    const QString wanted = QFileInfo(program).canonicalFilePath();
    QDirIterator entries(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        bool isPid = false;
        const qint64 pid = entries.fileName().toLongLong(&isPid);
        // Entries that are not numbers are skipped, as are processes whose exe link cannot be
        // read, because their target is empty.
        if (!isPid || QFileInfo(entries.filePath() + QStringLiteral("/exe")).symLinkTarget() != wanted)
            continue;
        QFile cmdline(entries.filePath() + QStringLiteral("/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        // cmdline separates arguments with NUL and also ends with one, so the split leaves an
        // empty last element.
        const QList<QByteArray> arguments = cmdline.readAll().split('\0');
        if (arguments.size() >= 2 && QFile::decodeName(arguments.at(1)).startsWith(prefix))
            found << pid;
    }
    return found;
}

// Asks xdotool for the visible windows of the process, then asks for each window's title. If
// xdotool gives no output, the list is empty.
QStringList visibleWindowNames(qint64 pid)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--pid"), QString::number(pid)});
    search.waitForFinished(5000);
    QStringList names;
    for (const QString &id : QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        QProcess name;
        name.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id});
        name.waitForFinished(5000);
        names << QString::fromUtf8(name.readAllStandardOutput()).trimmed();
    }
    return names;
}

} // namespace

class TestCrashEndToEnd : public QObject
{
    Q_OBJECT

    QString m_temp;

    // The profile that KH_TEST_MAIN set up: this process writes the settings
    // the client reads.
    static QString profileRoot() { return QFileInfo(QDir::homePath()).path(); }

private slots:
    // A reporter this test caused is ended, by its process id.
    void cleanup()
    {
        // Only reporters whose first argument lies under this row's temporary folder are sent
        // SIGTERM. The test then waits up to ten seconds for them to exit.
        for (qint64 pid : processesOf(QStringLiteral(KH_REPORTER_BINARY), m_temp + QLatin1Char('/')))
            ::kill(pid_t(pid), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(processesOf(QStringLiteral(KH_REPORTER_BINARY), m_temp + QLatin1Char('/')).isEmpty(),
                                 10000);
    }

    void crashOfTheClient_data()
    {
        QTest::addColumn<bool>("privateDeployment");
        QTest::newRow("normal") << false;
        QTest::newRow("private deployment") << true;
    }
    void crashOfTheClient()
    {
        QFETCH(bool, privateDeployment);
        // The setting is written before the client starts, because the client reads it from this
        // profile.
        writeSetting(Keys::IsEnablePrivateDeployment, privateDeployment);
        // Each data row gets its own folder, and its name holds spaces and a semicolon, so that
        // dump path must survive being passed as an argument.
        const QString temp = profileRoot() + QStringLiteral("/temp folder; with spaces ") + QTest::currentDataTag();
        QVERIFY(QDir().mkpath(temp));
        m_temp = temp;

        E2eSession session(profileRoot());
        QVERIFY(session.startService());
        // TMPDIR decides which temporary folder the client's dumps land in.
        session.setClientVariable(QStringLiteral("TMPDIR"), temp);
        QVERIFY(session.startClient());
        // The client is signalled only after its home page has loaded.
        const QJsonObject load = session.waitForEvent(QStringLiteral("load"), 60000);
        QVERIFY2(!load.isEmpty(), "the home page did not load");

        QProcess *client = session.client();
        QCOMPARE(::kill(pid_t(client->processId()), SIGSEGV), 0);
        QVERIFY(client->waitForFinished(60000));
        QCOMPARE(client->exitStatus(), QProcess::CrashExit);
        // A process killed by a signal exits with CrashExit, and its exit code is the signal
        // number.
        QCOMPARE(client->exitCode(), SIGSEGV);

        // The dump is written before the process ends.
        const QStringList dumps = QDir(temp).entryList({QStringLiteral("*.dmp")}, QDir::Files);
        // A private deployment must leave no dump at all.
        if (privateDeployment) {
            QVERIFY2(dumps.isEmpty(), qPrintable(dumps.join(", ")));
            return;
        }
        QCOMPARE(dumps.size(), 1);
        const QString dump = QDir(temp).filePath(dumps.first());
        // The name is a lowercase hex UUID in 8-4-4-4-12 groups, followed by .dmp.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}\\.dmp$"))
                    .match(dumps.first())
                    .hasMatch());
        QVERIFY(QFileInfo(dump).size() > 0);

        // The reporter gets exactly the dump's path, spaces and all.
        QList<qint64> reporters;
        // The assignment inside the retry keeps the last list found, so the lines below can use
        // it.
        QTRY_VERIFY_WITH_TIMEOUT(!(reporters = processesOf(QStringLiteral(KH_REPORTER_BINARY), dump)).isEmpty(), 20000);
        QCOMPARE(reporters.size(), 1);
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(reporters.first()));
        QVERIFY(cmdline.open(QIODevice::ReadOnly));
        // After the program name, the only argument is the full dump path, followed by the empty
        // element from the final NUL. The path was therefore not split at its spaces.
        QCOMPARE(cmdline.readAll().split('\0').mid(1), (QList<QByteArray>{QFile::encodeName(dump), QByteArray()}));
        // Passes once the reporter shows a visible window with that title.
        QTRY_VERIFY_WITH_TIMEOUT(
            visibleWindowNames(reporters.first()).contains(QStringLiteral("Kestrelhub Crash Reporter")), 20000);
    }
};

KH_TEST_MAIN(TestCrashEndToEnd)
#include "tst_crash_e2e.moc"
