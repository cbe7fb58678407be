#include "e2esession.h"
#include "testenvironment.h"

#include <QCryptographicHash>

// The real client against the stand-in service, as a user starts it.
class TestFoundationEndToEnd : public QObject
{
    Q_OBJECT

private:
    static bool isRequestTo(const QJsonObject &event, const QString &path)
    {
        return event.value(QLatin1String("data")).toObject().value(QLatin1String("path")).toString() == path;
    }

    static QJsonObject waitForHomePage(const E2eSession &session)
    {
        return session.waitForEvent(QStringLiteral("load"), 60000, [](const QJsonObject &event) {
            return isRequestTo(event, QStringLiteral("/projects"));
        });
    }

    // Whether anything listens on the inspector port, read from the kernel's
    // table rather than by connecting, which the inspector would have to answer.
    static bool debuggingPortOpen()
    {
        QFile table(QStringLiteral("/proc/net/tcp"));
        if (!table.open(QIODevice::ReadOnly))
            return false;
        const QByteArray listening = QByteArray(":") + QByteArray::number(23654, 16).toUpper().rightJustified(4, '0');
        for (const QByteArray &line : table.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 3 && fields.at(1).endsWith(listening) && fields.at(3) == "0A")
                return true;
        }
        return false;
    }

    // The header lists every UI language, the first without a weight and
    // the others with weights falling by 1/n down to 1/n.
    static void verifyAcceptLanguage(const QString &header)
    {
        const QStringList entries = header.split(QLatin1Char(','));
        QVERIFY2(entries.size() >= 3, qPrintable(header));
        QCOMPARE(entries.first(), QStringLiteral("zh-CN"));
        const int n = entries.size();
        for (int i = 1; i < n; ++i)
            QVERIFY2(entries.at(i).endsWith(QLatin1String(";q=") + QString::number(1.0 - double(i) / n, 'f', 2)),
                     qPrintable(header));
        QVERIFY(header.contains(QLatin1String("en-US;q=")));
    }

private slots:
    // The home page shows, its title becomes the window's, the user logs in
    // through the form, and the service sees the session cookie, the user
    // agent and the languages.
    void showsTheHomePageAndLogsIn()
    {
        TestEnvironment profile;
        E2eSession session(profile.root());
        QVERIFY(session.startService());
        session.setClientVariable(QStringLiteral("LANGUAGE"), QStringLiteral("zh_CN:en_US:en"));
        QVERIFY(session.startClient());

        const QJsonObject load = waitForHomePage(session);
        QVERIFY2(!load.isEmpty(), "the home page did not load");
        const QString title = load.value(QLatin1String("data")).toObject().value(QLatin1String("title")).toString();
        QVERIFY(!title.isEmpty());
        QVERIFY2(session.waitForWindowTitle(title, 10000), qPrintable(session.clientWindowTitles().join(", ")));

        const QJsonObject request = session.waitForEvent(QStringLiteral("request"), 1000, [](const QJsonObject &e) {
            return isRequestTo(e, QStringLiteral("/projects"));
        });
        const QJsonObject headers = request.value(QLatin1String("data")).toObject();
        const QString agent = headers.value(QLatin1String("userAgent")).toString();
        QVERIFY2(agent.endsWith(QLatin1String(" Kestrelhub/1.13")), qPrintable(agent));
        QVERIFY2(!agent.contains(QLatin1String("QtWebEngine")), qPrintable(agent));
        verifyAcceptLanguage(headers.value(QLatin1String("acceptLanguage")).toString());

        session.post(QStringLiteral("/__test/queue-action"),
                     R"({"action":"login","page":"/projects","username":"ann","password":"pw","email":"ann@example.com"})");
        const QJsonObject withCookie = session.waitForEvent(QStringLiteral("request"), 30000, [](const QJsonObject &e) {
            const QString cookie = e.value(QLatin1String("data")).toObject().value(QLatin1String("cookie")).toString();
            return cookie.contains(QLatin1String("KESTRELHUB_SESSIONID=")) &&
                   cookie.contains(QLatin1String("KESTRELHUB_SESSIONID.sig="));
        });
        QVERIFY2(!withCookie.isEmpty(), "the service never saw the session cookies");
        QVERIFY(withCookie.value(QLatin1String("data")).toObject().value(QLatin1String("userAgent")).toString()
                    .endsWith(QLatin1String(" Kestrelhub/1.13")));

        // A second start hands over to this instance and ends at once.
        QScopedPointer<QProcess> second(session.startSecondClient());
        QVERIFY(second->waitForFinished(5000));
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(session.client()->state(), QProcess::Running);
        QVERIFY(!debuggingPortOpen());

        // A page opened as a new window; quitting with it open ends cleanly.
        session.post(QStringLiteral("/__test/queue-action"),
                     R"({"action":"windowOpen","page":"/projects","url":"/help/"})");
        QVERIFY(!session.waitForEvent(QStringLiteral("load"), 30000, [](const QJsonObject &e) {
                    return isRequestTo(e, QStringLiteral("/help/"));
                }).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(session.clientWindowTitles().size(), 2, 10000);
        session.stopClient();
        QCOMPARE(session.client()->exitStatus(), QProcess::NormalExit);
        QCOMPARE(session.client()->exitCode(), 0);
    }

    // A killed instance leaves its socket behind; the next start still runs.
    // "-debug" opens the inspector port, "-nodebug" keeps it shut.
    void restartsAfterAKillAndOpensDebuggingOnRequest()
    {
        TestEnvironment profile;
        E2eSession session(profile.root());
        QVERIFY(session.startService());
        QVERIFY(session.startClient({QStringLiteral("-debug")}));
        QVERIFY(!waitForHomePage(session).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(debuggingPortOpen(), 30000);
        session.client()->kill();
        // A loaded machine can take a while to tear the killed process down.
        QVERIFY(session.client()->waitForFinished(60000));

        session.resetEvents();
        QVERIFY(session.startClient({QStringLiteral("-debug"), QStringLiteral("-nodebug")}));
        QVERIFY2(!waitForHomePage(session).isEmpty(), "a stale socket stopped the next start");
        QVERIFY(!debuggingPortOpen());
    }

    // Folders that cannot be written and a database that is not SQLite: the
    // client still shows its page, keeps the old file aside and starts a new one.
    void startsWithBrokenFoldersAndDatabase()
    {
        TestEnvironment profile;
        E2eSession session(profile.root());
        QVERIFY(session.startService());
        const QString home = profile.root() + QLatin1String("/home");
        // The configuration folder is a file, so nothing can be stored there.
        QDir(home + QLatin1String("/.config")).removeRecursively();
        QFile blocker(home + QLatin1String("/.config"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.write("not a folder");
        blocker.close();
        // The database file holds something else.
        const QString dataFolder = home + QLatin1String("/.local/share/Kestrelhub/Kestrelhub");
        QVERIFY(QDir().mkpath(dataFolder));
        QFile database(dataFolder + QLatin1String("/kestrelhub"));
        QVERIFY(database.open(QIODevice::WriteOnly));
        const QByteArray garbage = QByteArray("this is not a database\n").repeated(200);
        database.write(garbage);
        database.close();

        QVERIFY(session.startClient());
        QVERIFY2(!waitForHomePage(session).isEmpty(), "the client did not show its page");
        // The failures are in the diagnostic log that the page can read.
        session.post(QStringLiteral("/__test/queue-action"),
                     R"({"action":"call","page":"/projects","object":"nativeAPI","method":"gdInfo"})");
        const QJsonObject done = session.waitForEvent(QStringLiteral("actionDone"), 20000);
        const QString log = done.value(QLatin1String("data")).toObject().value(QLatin1String("result")).toString();
        QVERIFY2(log.contains(QLatin1String("Could not store the setting")), qPrintable(log));
        QVERIFY2(log.contains(QLatin1String("is damaged")), qPrintable(log));
        session.stopClient();

        const QStringList aside = QDir(dataFolder).entryList({QStringLiteral("kestrelhub.damaged-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QFile kept(QDir(dataFolder).filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), garbage);
        QVERIFY(database.open(QIODevice::ReadOnly));
        QVERIFY(database.readAll().startsWith("SQLite format 3"));
        QVERIFY(blocker.open(QIODevice::ReadOnly));
        QCOMPARE(blocker.readAll(), QByteArray("not a folder"));
    }
};

KH_TEST_MAIN(TestFoundationEndToEnd)
#include "tst_e2e_foundation.moc"
