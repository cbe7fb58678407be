#include "e2esession.h"
#include "testenvironment.h"

#include <QLibraryInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

namespace
{

constexpr int PageTimeoutMs = 60000;
constexpr char EngineFlags[] = "--disable-gpu-shader-disk-cache --disable-background-networking";

bool isBridgeReady(const QJsonObject &event)
{
    return event.value(QLatin1String("data")).toObject().value(QLatin1String("ready")).toBool();
}

quint16 freePort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

bool isListening(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(3000);
}

} // namespace

// "-nodebug" keeps the page inspector's port closed, whichever way it is asked for.
class TestNoDebugEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    // Each way first without "-nodebug", where it opens the port (so the check
    // can see one), then with it.
    void noDebugClosesEveryWay_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("engine switch among the arguments") << "argument";
        QTest::newRow("engine switch in its flags variable") << "flags";
        QTest::newRow("preset variable") << "preset";
    }
    void noDebugClosesEveryWay()
    {
        QFETCH(QString, way);
        TestEnvironment profile;
        E2eSession session(profile.root());
        QVERIFY(session.startService());
        const quint16 port = freePort();
        QVERIFY(port);
        const QString engineSwitch = QStringLiteral("--remote-debugging-port=%1").arg(port);
        QStringList arguments;
        QProcessEnvironment environment = session.clientEnvironment();
        if (way == QLatin1String("argument")) {
            // The engine reads switches from the arguments only while its flags variable is unset,
            // and Qt 6's engine only those after its marker.
            if (QLibraryInfo::version().majorVersion() >= 6)
                arguments << QStringLiteral("--webEngineArgs");
            arguments << engineSwitch;
            environment.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
        } else if (way == QLatin1String("flags")) {
            environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                               QLatin1String(EngineFlags) + QLatin1Char(' ') + engineSwitch);
        } else {
            environment.insert(QStringLiteral("QTWEBENGINE_REMOTE_DEBUGGING"), QString::number(port));
        }

        for (const bool noDebug : {false, true}) {
            session.resetEvents();
            QProcess client;
            client.setProcessEnvironment(environment);
            client.setProcessChannelMode(QProcess::ForwardedChannels);
            client.start(QStringLiteral(KH_CLIENT_BINARY),
                         noDebug ? QStringList{QStringLiteral("-nodebug")} + arguments : arguments);
            QVERIFY(client.waitForStarted(5000));
            const bool ready = !session.waitForEvent(QStringLiteral("bridge"), PageTimeoutMs, isBridgeReady).isEmpty();
            const bool listening = isListening(port);
            client.terminate();
            QVERIFY(client.waitForFinished(30000));
            QVERIFY(ready);
            // Without "-nodebug" the port opens, so the check can see one.
            QCOMPARE(listening, !noDebug);
        }
    }
};

KH_TEST_MAIN(TestNoDebugEndToEnd)
#include "tst_nodebug_e2e.moc"
