#include "e2esession.h"
#include "testenvironment.h"

// "kestrelhub:" links given to the real binary, with and without a client
// already running, and the options that answer without starting one.
class TestLinksEndToEnd : public QObject
{
    Q_OBJECT

private:
    static std::function<bool(const QJsonObject &)> requestTo(const QString &path)
    {
        return [path](const QJsonObject &event) {
            return event.value(QLatin1String("data")).toObject().value(QLatin1String("path")).toString() == path;
        };
    }

    static bool sawRequestTo(const E2eSession &session, const QString &path)
    {
        const QJsonArray events = session.events();
        return std::any_of(events.begin(), events.end(), [&](const QJsonValue &event) {
            return event.toObject().value(QLatin1String("type")).toString() == QLatin1String("request") &&
                   requestTo(path)(event.toObject());
        });
    }

private slots:
    // A second start hands its link to the running client and exits at once;
    // the running client loads that page of the service. A link that leads
    // elsewhere is refused and changes nothing.
    void runningClientOpensTheLink()
    {
        TestEnvironment profile;
        E2eSession session(profile.root());
        QVERIFY(session.startService());
        QVERIFY(session.startClient());
        QVERIFY2(!session.waitForEvent(QStringLiteral("load"), 60000, requestTo(QStringLiteral("/projects"))).isEmpty(),
                 "the home page did not load");

        std::unique_ptr<QProcess> refused(
            session.startSecondClient({QStringLiteral("kestrelhub://open?path=%2F%2Fevil.example%2Fpwn")}));
        QVERIFY(refused->waitForFinished(30000));
        QCOMPARE(refused->exitStatus(), QProcess::NormalExit);
        QCOMPARE(refused->exitCode(), 0);

        std::unique_ptr<QProcess> second(session.startSecondClient({QStringLiteral("kestrelhub://projects/p1")}));
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QVERIFY2(!session.waitForEvent(QStringLiteral("request"), 30000, requestTo(QStringLiteral("/projects/p1")))
                      .isEmpty(),
                 "the running client did not open the link");
        QVERIFY(!sawRequestTo(session, QStringLiteral("/pwn")));
        QCOMPARE(session.client()->state(), QProcess::Running);
        session.stopClient();
    }

    // With no client running, the link's page is the first the client loads.
    void startsAtTheLink()
    {
        TestEnvironment profile;
        E2eSession session(profile.root());
        QVERIFY(session.startService());
        QVERIFY(session.startClient({QStringLiteral("kestrelhub://open?path=/files%3Fview%3Dlist")}));
        const QJsonObject request =
            session.waitForEvent(QStringLiteral("request"), 60000, requestTo(QStringLiteral("/files")));
        QVERIFY2(!request.isEmpty(), "the client did not start at the link");
        QCOMPARE(request.value(QLatin1String("data")).toObject().value(QLatin1String("query")).toString(),
                 QStringLiteral("view=list"));
        QVERIFY(!sawRequestTo(session, QStringLiteral("/projects")));
        session.stopClient();
    }

    // --help and --version answer on standard output and exit 0, without a
    // display: nothing of the window system or the web engine starts.
    void informationOptions_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");
        QTest::newRow("help") << QStringLiteral("--help") << QStringLiteral("Usage: kestrelhub");
        QTest::newRow("version") << QStringLiteral("--version") << QStringLiteral("Kestrelhub 1.13");
    }

    void informationOptions()
    {
        QFETCH(QString, option);
        QFETCH(QString, expected);
        TestEnvironment profile;
        QProcessEnvironment environment = TestEnvironment::isolatedEnvironment(profile.root());
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(KH_CLIENT_BINARY), {option});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY2(process.readAllStandardOutput().startsWith(expected.toUtf8()), qPrintable(option));
    }
};

KH_TEST_MAIN(TestLinksEndToEnd)
#include "tst_links_e2e.moc"
