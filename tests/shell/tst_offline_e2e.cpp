/*
 * Runs the real client against a real service process that is stopped before the client starts and
 * then restarted, and checks that the client leaves its offline state by itself. The session
 * starts and stops both processes and exposes the client's window titles and the events it
 * reports.
 */
#include "e2esession.h"
#include "testenvironment.h"

// The real client while the service is away and when it comes back.
class TestOfflineEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void reconnectsWithoutUserAction()
    {
        TestEnvironment profile;
        E2eSession session(profile.root());
        QVERIFY(session.startService());
        // Read before stopping, so the restarted service can be bound to this same port.
        const QString port = QString::number(session.servicePort());
        session.stopService();

        QVERIFY(session.startClient());
        QVERIFY2(session.waitForWindowTitle(QStringLiteral("Cannot connect to Kestrelhub"), 60000),
                 qPrintable(session.clientWindowTitles().join(QLatin1String(", "))));

        // Back on the same address: the client finds it by itself.
        QVERIFY(session.startService({QStringLiteral("--port"), port}));
        // Waits up to 90 s for a load event whose data path is /projects; an empty object comes
        // back if none arrives.
        const QJsonObject load = session.waitForEvent(QStringLiteral("load"), 90000, [](const QJsonObject &event) {
            return event.value(QLatin1String("data")).toObject().value(QLatin1String("path")).toString() ==
                   QLatin1String("/projects");
        });
        QVERIFY2(!load.isEmpty(), "the home page did not come back");
        const QString title = load.value(QLatin1String("data")).toObject().value(QLatin1String("title")).toString();
        QVERIFY(!title.isEmpty());
        QVERIFY2(session.waitForWindowTitle(title, 10000),
                 qPrintable(session.clientWindowTitles().join(QLatin1String(", "))));
    }
};

KH_TEST_MAIN(TestOfflineEndToEnd)
#include "tst_offline_e2e.moc"
