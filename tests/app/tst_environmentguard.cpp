#include "testenvironment.h"

#include <QProcess>

namespace {

// Set in the child run: which change its test makes once it runs.
constexpr char ChangeVariable[] = "KH_TEST_ENVIRONMENT_CHANGE";
constexpr char Probe[] = "KH_TEST_PROBE";

} // namespace

// The test environment's guard: a test that changes the process environment
// after its application object exists fails, even when each of its checks
// passed; one that leaves it alone passes.
class TestEnvironmentGuard : public QObject
{
    Q_OBJECT

public:
    static void prepareEnvironment(TestEnvironment &environment)
    {
        environment.setVariable(Probe, QStringLiteral("before"));
    }

private slots:
    void laterChangesFailTheTest_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("fails");
        QTest::newRow("none") << "none" << false;
        QTest::newRow("a new variable") << "add" << true;
        QTest::newRow("a changed variable") << "change" << true;
        QTest::newRow("a removed variable") << "remove" << true;
    }
    void laterChangesFailTheTest()
    {
        QFETCH(QString, change);
        QFETCH(bool, fails);
        if (qEnvironmentVariableIsSet(ChangeVariable)) {
            // The child: make the change (only here, in a throw-away process).
            if (change == QLatin1String("add"))
                qputenv("KH_TEST_ADDED", "1");
            else if (change == QLatin1String("change"))
                qputenv(Probe, "after");
            else if (change == QLatin1String("remove"))
                qunsetenv(Probe);
            return;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(ChangeVariable), change);
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QLatin1String("laterChangesFailTheTest:") + QLatin1String(QTest::currentDataTag())});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2((child.exitCode() != 0) == fails, output.constData());
        QCOMPARE(output.contains("the environment changed while the test ran"), fails);
    }
};

KH_TEST_MAIN(TestEnvironmentGuard)
#include "tst_environmentguard.moc"
