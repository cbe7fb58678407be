/*
 * Runs the built client binary as a child process with every display variable removed, and judges
 * its command-line support commands only by exit code and standard output. One E2eSession, started
 * once in initTestCase, is the service the client talks to, and init turns its WebSocket endpoint
 * back on before each test so that a test which disables it cannot affect the next one. runClient
 * builds the child's environment from the session's client environment, lays per-test variables
 * over it, and gathers the exit code and output into a Run.
 */
#include "e2esession.h"
#include "settings/settings.h"
#include "testenvironment.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Result of one child run. exitCode stays -1 when the process timed out or did not exit normally,
// so a QCOMPARE against 0, 1 or 2 fails instead of passing by chance.
struct Run {
    int exitCode = -1;
    QString out;
};

// SHA-256 of a file's bytes, or an empty array when the file cannot be opened; comparing two
// digests shows whether the file changed. A file missing both before and after also compares
// equal.
QByteArray fileDigest(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

} // namespace

// The support commands of the real binary, without a display, against the
// stand-in service.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_session.startService()); }
    // Needed because checkConnectionFailsWithoutWebSocket switches the endpoint off and does not
    // switch it back on itself.
    void init() { m_session.post(QStringLiteral("/__test/websocket"), R"({"enabled": true})"); }

    void checkConnectionPassesAgainstAHealthyService()
    {
        // Whatever the settings hold before, they hold after.
        m_session.setClientSetting(Keys::UseProxyType, int(ProxyUse::None));
        // Taken after the proxy setting is written, so the final comparison only catches writes
        // made by the check command itself.
        const QByteArray settingsBefore = fileDigest(m_session.clientSettingsPath());
        const Run run = runClient({QStringLiteral("--check-connection")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(QLatin1String("Result: every step passed.")), qPrintable(run.out));
        QVERIFY(run.out.contains(QLatin1String("[passed] HTTP request")));
        QVERIFY(run.out.contains(QLatin1String("[passed] WebSocket")));
        // The output must name the checked address, which is the session's service URL followed by
        // /projects.
        QVERIFY(run.out.contains(m_session.serviceUrl() + QLatin1String("/projects")));
        QCOMPARE(fileDigest(m_session.clientSettingsPath()), settingsBefore);
    }

    void checkConnectionFailsWithoutWebSocket()
    {
        m_session.post(QStringLiteral("/__test/websocket"), R"({"enabled": false})");
        const Run run = runClient({QStringLiteral("--check-connection")});
        // Exit code 1 means a step failed, 0 means every step passed, and the report test below
        // shows 2 for a usage error.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.out.contains(QLatin1String("Result: failed at \"WebSocket\"")), qPrintable(run.out));
        QVERIFY(run.out.contains(QLatin1String("it answered 404")));
    }

    void checkConnectionSpeaksChinese()
    {
        QProcessEnvironment chinese;
        // All three locale variables are set because LC_ALL overrides LANG and LANGUAGE chooses
        // the translation list; the test then expects a translated step title in the output.
        chinese.insert(QStringLiteral("LANGUAGE"), QStringLiteral("zh_CN"));
        chinese.insert(QStringLiteral("LANG"), QStringLiteral("zh_CN.UTF-8"));
        chinese.insert(QStringLiteral("LC_ALL"), QStringLiteral("zh_CN.UTF-8"));
        const Run run = runClient({QStringLiteral("--check-connection")}, chinese);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(QStringLiteral("名称解析")), qPrintable(run.out));
    }

    void checkConnectionLeavesARunningClientAlone()
    {
        // A full client is started and waited on until its first load event (up to 60 s); the
        // events are then cleared so that only events raised during the check are inspected.
        QVERIFY(m_session.startClient());
        QVERIFY(m_session.waitForEvent(QStringLiteral("load"), 60000).size());
        m_session.resetEvents();
        const Run run = runClient({QStringLiteral("--check-connection")});
        QCOMPARE(run.exitCode, 0);
        // After the check process exits, the first client must still be running.
        QCOMPARE(m_session.client()->state(), QProcess::Running);
        // The running client was not asked to do anything: it loaded no page.
        for (const QJsonValue &event : m_session.events())
            QVERIFY(event[QStringLiteral("type")].toString() != QLatin1String("load"));
        m_session.stopClient();
    }

    // Without a display, with secrets in the settings: none of them in the
    // archive; the versions and the last check (run above) are.
    void diagnosticReportWithoutSecrets()
    {
        // Three distinct marker values, so a failing byte search shows exactly which one leaked.
        m_session.setClientSetting(Keys::ProxyUsername, QStringLiteral("report-user-8080"));
        m_session.setClientSetting(Keys::ProxyPassword, QStringLiteral("report-pw-2323"));
        m_session.setClientSetting(Keys::PasswordStorePassphrase, QStringLiteral("report-phrase-4545"));
        QTemporaryDir folder;
        const QString archive = folder.filePath(QStringLiteral("report.tar"));
        const Run run = runClient({QStringLiteral("--diagnostic-report"), archive});
        QCOMPARE(run.exitCode, 0);
        QFile file(archive);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The raw archive bytes are searched, so a secret in any member's content or header would
        // be found.
        for (const char *secret : {"report-user-8080", "report-pw-2323", "report-phrase-4545"})
            QVERIFY2(!bytes.contains(secret), secret);
        QVERIFY(bytes.contains("Kestrelhub: 1.13"));
        QVERIFY(bytes.contains(QByteArray(QByteArray("Qt (running): ") + qVersion())));
        QVERIFY(bytes.contains("Kestrelhub connection check"));
        QProcess tar;
        // The system tar listing the members with exit code 0 shows that a standard tool can read
        // the archive.
        tar.start(QStringLiteral("tar"), {QStringLiteral("-tf"), archive});
        QVERIFY(tar.waitForFinished(10000));
        QCOMPARE(tar.exitCode(), 0);
        QVERIFY(tar.readAllStandardOutput().contains("settings.txt"));

        // Without a file to write: a usage error, nothing else.
        QCOMPARE(runClient({QStringLiteral("--diagnostic-report")}).exitCode, 2);
    }

    void helpListsTheCommands()
    {
        const Run run = runClient({QStringLiteral("--help")});
        QCOMPARE(run.exitCode, 0);
        // The FILE placeholder is part of the expected help text.
        for (const char *option : {"--check-connection", "--diagnostic-report FILE", "--safe-mode"})
            QVERIFY2(run.out.contains(QLatin1String(option)), option);
    }

private:
    // No display at all: the commands must not need one.
    Run runClient(const QStringList &arguments, const QProcessEnvironment &extra = {})
    {
        QProcessEnvironment environment = m_session.clientEnvironment();
        // With these removed the Qt platform plugin finds no display, so a command that needed one
        // would fail or time out here.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(name));
        // Per-test variables replace same-named ones from the session environment.
        for (const QString &name : extra.keys())
            environment.insert(name, extra.value(name));
        QProcess process;
        process.setProcessEnvironment(environment);
        // Separate channels keep stderr out of Run::out, so log messages cannot satisfy or break
        // the contains checks.
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QStringLiteral(KH_CLIENT_BINARY), arguments);
        Run run;
        // On a 60 s timeout the child is killed and reaped, and the Run goes back with exitCode -1
        // and empty output.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        // A crash gives an abnormal exit status, which is mapped to -1 rather than whatever
        // exitCode() holds.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        return run;
    }

    TestEnvironment m_environment;
    // Initialised from m_environment, which must therefore be declared above it to be constructed
    // first.
    E2eSession m_session{m_environment.root()};
};

KH_TEST_MAIN(TestCommandLine)
#include "tst_commandline_e2e.moc"
