/*
 * Tests how LaunchLink::serviceAddress turns a link into an address on the given origin or refuses
 * it with an empty QUrl, and how linkArgument picks the link out of a start's arguments. It also
 * tests how InstanceMessageReader reads at most one capped line from a local socket and then ends
 * itself. The link rows are built in serviceAddress_data. Each accepted row is origin plus path,
 * and serviceAddress also checks that scheme, host and port match the origin.
 */
#include "app/instancemessage.h"
#include "app/launchlink.h"
#include "testenvironment.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// "kestrelhub:" links: which page of the service each stands for, and the
// single-instance socket that carries them from a second start.
class TestLaunchLink : public QObject
{
    Q_OBJECT

    static constexpr int Cap = 16;

private slots:
    void serviceAddress_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("expected"); // empty: refused

        const QString origin = QStringLiteral("https://app.kestrelhub.example:8443");
        auto accept = [&](const char *name, const char *link, const char *path) {
            QTest::newRow(name) << QString::fromUtf8(link) << origin + QString::fromUtf8(path);
        };
        auto refuse = [](const char *name, const QString &link) { QTest::newRow(name) << link << QString(); };

        accept("section and id", "kestrelhub://projects/p1", "/projects/p1");
        // Scheme and host match without regard to case, and the host is lowered in the result.
        accept("scheme and host in capitals", "KESTRELHUB://Projects/p1", "/projects/p1");
        accept("section alone", "kestrelhub://projects", "/projects");
        accept("query and fragment kept", "kestrelhub://projects/p1?tab=files#top", "/projects/p1?tab=files#top");
        // The "open" host instead takes the whole path, and any query, from its one "path" item,
        // which may be percent-encoded.
        accept("open form", "kestrelhub://open?path=/projects/p1", "/projects/p1");
        accept("open form, encoded path and query", "kestrelhub://open?path=%2Fprojects%2Fp1%3Ftab%3Dfiles",
               "/projects/p1?tab=files");
        accept("open form with a slash", "kestrelhub://open/?path=/files", "/files");
        accept("non-ASCII id", "kestrelhub://projects/%E9%A1%B9%E7%9B%AE", "/projects/%E9%A1%B9%E7%9B%AE");
        // An encoded slash stays encoded inside the one path of the service.
        accept("encoded slash in the id", "kestrelhub://projects/a%2Fb", "/projects/a%2Fb");
        accept("dot segments stay on the origin", "kestrelhub://projects/../admin", "/projects/../admin");

        refuse("other scheme", QStringLiteral("https://evil.example/projects/p1"));
        refuse("javascript", QStringLiteral("javascript:alert(1)"));
        refuse("no scheme", QStringLiteral("projects/p1"));
        refuse("empty", QString());
        // Everything before the "@" is user info, so the real host here is a different one.
        refuse("user info names another host", QStringLiteral("kestrelhub://app.kestrelhub.example@evil.example/x"));
        refuse("port", QStringLiteral("kestrelhub://projects:8080/p1"));
        refuse("no host", QStringLiteral("kestrelhub:/projects/p1"));
        // A path value starting with two slashes, plain or encoded, would name a host, so it is
        // refused like a full address.
        refuse("open form, other host", QStringLiteral("kestrelhub://open?path=//evil.example/x"));
        refuse("open form, encoded other host", QStringLiteral("kestrelhub://open?path=%2F%2Fevil.example%2Fx"));
        refuse("open form, absolute address", QStringLiteral("kestrelhub://open?path=https://evil.example/"));
        refuse("open form, relative path", QStringLiteral("kestrelhub://open?path=projects/p1"));
        refuse("open form, backslash", QStringLiteral("kestrelhub://open?path=/%5Cevil.example"));
        refuse("open form, no path", QStringLiteral("kestrelhub://open"));
        refuse("open form, two items", QStringLiteral("kestrelhub://open?path=/a&path=/b"));
        refuse("open form, path below open", QStringLiteral("kestrelhub://open/x?path=/a"));
        refuse("line break", QStringLiteral("kestrelhub://projects/p1\nx"));
        refuse("encoded line break in open form", QStringLiteral("kestrelhub://open?path=/a%0Ab"));
        refuse("space", QStringLiteral("kestrelhub://projects/p 1"));
        // A single invisible direction-changing character after a valid link is enough to refuse
        // it.
        refuse("bidirectional override", QStringLiteral("kestrelhub://projects/p1") + QChar(0x202E));
        // The "projects/" prefix on top of MaxLength letters puts the link over the limit.
        refuse("over-long",
               QStringLiteral("kestrelhub://projects/") + QString(LaunchLink::MaxLength, QLatin1Char('a')));
    }

    void serviceAddress()
    {
        QFETCH(QString, link);
        QFETCH(QString, expected);
        const QUrl origin(QStringLiteral("https://app.kestrelhub.example:8443/projects"));
        const QUrl address = LaunchLink::serviceAddress(link, origin);
        // A refused link gives an empty QUrl, whose string is empty and so matches rows added
        // through refuse.
        QCOMPARE(address.toString(QUrl::FullyEncoded), expected);
        if (!expected.isEmpty()) {
            QCOMPARE(address.host(), origin.host());
            QCOMPARE(address.port(), origin.port());
            QCOMPARE(address.scheme(), origin.scheme());
        }
    }

    void linkArgument()
    {
        const QStringList withLink{QStringLiteral("kestrelhub"), QStringLiteral("-nodebug"),
                                   QStringLiteral("kestrelhub://projects/p1")};
        // The link is found among the options after the program path.
        QCOMPARE(LaunchLink::linkArgument(withLink), QStringLiteral("kestrelhub://projects/p1"));
        // The program's own path never counts, whatever it is called.
        QCOMPARE(LaunchLink::linkArgument({QStringLiteral("kestrelhub:odd")}), QString());
        // With no link among the arguments the result is empty.
        QCOMPARE(LaunchLink::linkArgument({QStringLiteral("kestrelhub"), QStringLiteral("-swrast")}), QString());
    }

    // What a second start sends reaches the first as one line; anything
    // larger than the cap, or that never ends, is dropped, and the first
    // hears that no line came (a plain knock brings its window forward).
    void instanceMessage_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("closeAfter");
        QTest::addColumn<QStringList>("received");

        QTest::newRow("one line") << QByteArray("kestrelhub://p/1\n") << false
                                  << QStringList{QStringLiteral("kestrelhub://p/1")};
        QTest::newRow("only the first line")
            << QByteArray("kestrelhub://a\nkestrelhub://b\n") << false << QStringList{QStringLiteral("kestrelhub://a")};
        QTest::newRow("ended by closing")
            << QByteArray("kestrelhub://a") << true << QStringList{QStringLiteral("kestrelhub://a")};
        QTest::newRow("knock without a line") << QByteArray() << true << QStringList();
        // 16 characters plus the line break are accepted and 17 are not, so the cap counts the
        // line without its break.
        QTest::newRow("at the cap") << QByteArray(Cap, 'x') + '\n'
                                    << false << QStringList{QString(Cap, QLatin1Char('x'))};
        QTest::newRow("over the cap") << QByteArray(Cap + 1, 'x') + '\n' << false << QStringList();
        // 64 bytes with no line break must be dropped once past the cap, not held until a close or
        // time-out.
        QTest::newRow("over the cap, no line break") << QByteArray(4 * Cap, 'x') << false << QStringList();
    }

    void instanceMessage()
    {
        QFETCH(QByteArray, sent);
        QFETCH(bool, closeAfter);
        QFETCH(QStringList, received);

        QTemporaryDir folder;
        QLocalServer server;
        QVERIFY(server.listen(folder.filePath(QStringLiteral("socket"))));
        QStringList lines;
        bool endedWithoutLine = false;
        QPointer<InstanceMessageReader> reader;
        bool connected = false;
        connect(&server, &QLocalServer::newConnection, this, [&] {
            connected = true;
            reader = new InstanceMessageReader(server.nextPendingConnection(), Cap);
            connect(reader, &InstanceMessageReader::lineReceived, this, [&](const QString &line) { lines << line; });
            connect(reader, &InstanceMessageReader::endedWithoutLine, this, [&] { endedWithoutLine = true; });
        });

        QLocalSocket client;
        client.connectToServer(server.fullServerName());
        QVERIFY(client.waitForConnected(5000));
        // Written in two pieces, as a slow sender would.
        client.write(sent.left(sent.size() / 2));
        client.flush();
        QTRY_VERIFY(connected);
        client.write(sent.mid(sent.size() / 2));
        client.flush();
        if (closeAfter)
            client.disconnectFromServer();

        // The reader ends by itself: after a line, a close, the cap or its time-out.
        QTRY_VERIFY_WITH_TIMEOUT(reader.isNull(), InstanceMessageReader::TimeoutMs + 5000);
        QCOMPARE(lines, received);
        // endedWithoutLine must fire exactly when no line was expected: the empty knock and both
        // over-cap rows.
        QCOMPARE(endedWithoutLine, received.isEmpty());
    }
};

KH_TEST_MAIN(TestLaunchLink)
#include "tst_launchlink.moc"
