/*
 * Starts the service and then the client with TMPDIR pointed at a scratch folder and no XDG
 * runtime folder, after seeding that folder the way another local user could. The seeding puts a
 * world-accessible listener on the shared socket name and a toolkit runtime folder owned by
 * someone else, and in one row also the client's own fallback folder. The client passes only if it
 * reports a ready bridge and is still running, and the squatting listener must never receive a
 * connection.
 */
#include "e2esession.h"
#include "testenvironment.h"

#include <QDir>
#include <QLocalServer>
#include <QProcess>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Time allowed for the client's bridge to report ready, in milliseconds.
constexpr int PageTimeoutMs = 60000;

// Matches a bridge event whose data object carries ready set to true; a missing key reads as
// false.
bool isBridgeReady(const QJsonObject &event)
{
    return event.value(QLatin1String("data")).toObject().value(QLatin1String("ready")).toBool();
}

} // namespace

// Without a usable runtime folder, a name that another local user holds in
// the shared temporary folder must not swallow the client's start.
class TestSingleInstanceEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void othersCannotHoldTheInstance_data()
    {
        QTest::addColumn<bool>("fallbackTaken");
        QTest::newRow("a listener on the shared name") << false;
        QTest::newRow("and our folder's name made by another user") << true;
    }
    void othersCannotHoldTheInstance()
    {
        QFETCH(bool, fallbackTaken);
        // Handing a folder to a different owner fails for an ordinary user, so both rows need
        // root.
        if (::geteuid() != 0)
            QSKIP("making a folder of another user needs root");
        TestEnvironment profile;
        E2eSession session(profile.root());
        QVERIFY(session.startService());

        const QString temp = profile.root() + QLatin1String("/tmp");
        QVERIFY(QDir().mkpath(temp));
        // What another user's process would have put there first.
        QLocalServer squatter;
        squatter.setSocketOptions(QLocalServer::WorldAccessOption);
        QVERIFY(squatter.listen(temp + QLatin1String("/Kestrelhub")));
        // The toolkit's own runtime folder there, taken by them too: it has none to offer.
        const QByteArray runtime = QFile::encodeName(temp + QLatin1String("/runtime-") +
                                                     QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name));
        QVERIFY(::mkdir(runtime.constData(), 0700) == 0);
        QVERIFY(::chown(runtime.constData(), 65534, 65534) == 0);
        // The fallback folder is made world-writable and given to another owner, so the client can
        // use neither its runtime folder nor its fallback.
        if (fallbackTaken) {
            const QByteArray folder = QFile::encodeName(temp + QStringLiteral("/kestrelhub-%1").arg(::geteuid()));
            QVERIFY(::mkdir(folder.constData(), 0777) == 0);
            QVERIFY(::chown(folder.constData(), 65534, 65534) == 0);
        }

        QProcessEnvironment environment = session.clientEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temp);
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        QProcess client;
        client.setProcessEnvironment(environment);
        client.setProcessChannelMode(QProcess::ForwardedChannels);
        client.start(QStringLiteral(KH_CLIENT_BINARY), QStringList());
        QVERIFY(client.waitForStarted(5000));
        // Both states are read before terminating, and the verdict is checked only after the
        // client is stopped, so a failing check does not leave the process running.
        const bool ready = !session.waitForEvent(QStringLiteral("bridge"), PageTimeoutMs, isBridgeReady).isEmpty();
        const bool running = client.state() == QProcess::Running;
        if (running) {
            client.terminate();
            QVERIFY(client.waitForFinished(30000));
        }

        QVERIFY2(running && ready, "the client did not come up");
        // A pending connection would mean the client treated the squatter as its own running
        // instance.
        QVERIFY(!squatter.hasPendingConnections());
    }
};

KH_TEST_MAIN(TestSingleInstanceEndToEnd)
#include "tst_singleinstance_e2e.moc"
