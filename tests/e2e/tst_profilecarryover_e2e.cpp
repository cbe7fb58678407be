#include "e2esession.h"
#include "testenvironment.h"

#include <QDir>
#include <QJsonDocument>
#include <QFileInfo>

// A user moves from the Qt 5 client to the Qt 6 client and back, in one
// profile: each client still sends the session cookie and keeps the page's
// local storage. Needs both builds; the test finds the other one's binary.
class TestProfileCarryOverEndToEnd : public QObject
{
    Q_OBJECT

    static constexpr char Qt5Client[] = KH_QT5_CLIENT_BINARY;
    static constexpr char Qt6Client[] = KH_QT6_CLIENT_BINARY;

    static QString sessionIdIn(const QJsonObject &request)
    {
        const QString cookie =
            request.value(QLatin1String("data")).toObject().value(QLatin1String("cookie")).toString();
        for (const QString &part : cookie.split(QLatin1Char(';'))) {
            const QString trimmed = part.trimmed();
            if (trimmed.startsWith(QLatin1String("KESTRELHUB_SESSIONID=")))
                return trimmed.mid(trimmed.indexOf(QLatin1Char('=')) + 1);
        }
        return QString();
    }

    // Starts the client `binary` and returns the session id its home page
    // request carried (empty when it carried none).
    static QString startAndReadSession(E2eSession &session, const char *binary)
    {
        session.resetEvents();
        session.setClientBinary(QLatin1String(binary));
        if (!session.startClient())
            return QStringLiteral("(did not start)");
        const QJsonObject request = session.waitForEvent(QStringLiteral("request"), 60000, [](const QJsonObject &e) {
            return e.value(QLatin1String("data")).toObject().value(QLatin1String("path")).toString() ==
                   QLatin1String("/projects");
        });
        return sessionIdIn(request);
    }

    // The page's local storage under "carried", after storing `value` if given.
    static QString storage(E2eSession &session, const QString &value = QString())
    {
        session.resetEvents();
        QJsonObject action{{QStringLiteral("action"), QStringLiteral("storage")},
                           {QStringLiteral("page"), QStringLiteral("/projects")},
                           {QStringLiteral("key"), QStringLiteral("carried")}};
        if (!value.isNull())
            action.insert(QStringLiteral("value"), value);
        session.post(QStringLiteral("/__test/queue-action"), QJsonDocument(action).toJson(QJsonDocument::Compact));
        const QJsonObject done = session.waitForEvent(QStringLiteral("actionDone"), 30000, [](const QJsonObject &e) {
            return e.value(QLatin1String("data")).toObject().value(QLatin1String("action")).toString() ==
                   QLatin1String("storage");
        });
        return done.value(QLatin1String("data")).toObject().value(QLatin1String("result")).toString();
    }

private slots:
    void initTestCase()
    {
        for (const char *binary : {Qt5Client, Qt6Client})
            if (!QFileInfo(QLatin1String(binary)).isExecutable())
                QSKIP(qPrintable(QStringLiteral("needs the client of both builds; %1 is not built (scripts/build "
                                                "with KH_QT=5 and KH_QT=6)")
                                     .arg(QLatin1String(binary))));
    }

    void signedInAcrossBuilds()
    {
        TestEnvironment profile;
        E2eSession session(profile.root());
        QVERIFY(session.startService());
        const QString engineFolder = profile.home() + QLatin1String("/.local/share/Kestrelhub/Kestrelhub/QtWebEngine");

        // The Qt 5 client signs in ("keep me signed in") and stores a value.
        QVERIFY(startAndReadSession(session, Qt5Client).isEmpty());
        session.post(QStringLiteral("/__test/queue-action"),
                     R"({"action":"login","page":"/projects","username":"ann","password":"pw","remember":true})");
        const QJsonObject signedIn = session.waitForEvent(
            QStringLiteral("request"), 30000, [](const QJsonObject &e) { return !sessionIdIn(e).isEmpty(); });
        const QString id = sessionIdIn(signedIn);
        QVERIFY2(!id.isEmpty(), "the Qt 5 client never sent the session cookie");
        QCOMPARE(storage(session, QStringLiteral("from Qt 5")), QStringLiteral("from Qt 5"));
        session.stopClient();
        QCOMPARE(session.client()->exitCode(), 0);
        QVERIFY(QFileInfo(engineFolder + QLatin1String("/Default")).isDir());
        QVERIFY(!QFileInfo::exists(engineFolder + QLatin1String("/Qt6")));

        // The Qt 6 client starts signed in, with the page's storage, in a
        // storage folder of its own.
        QCOMPARE(startAndReadSession(session, Qt6Client), id);
        QCOMPARE(storage(session), QStringLiteral("from Qt 5"));
        QCOMPARE(storage(session, QStringLiteral("from Qt 6")), QStringLiteral("from Qt 6"));
        session.stopClient();
        QCOMPARE(session.client()->exitCode(), 0);
        QVERIFY(QFileInfo(engineFolder + QLatin1String("/Qt6")).isDir());

        // Back on Qt 5: as it was.
        QCOMPARE(startAndReadSession(session, Qt5Client), id);
        QCOMPARE(storage(session), QStringLiteral("from Qt 5"));
        session.stopClient();

        // And the Qt 6 client keeps its own storage rather than copying again.
        QCOMPARE(startAndReadSession(session, Qt6Client), id);
        QCOMPARE(storage(session), QStringLiteral("from Qt 6"));
    }
};

KH_TEST_MAIN(TestProfileCarryOverEndToEnd)
#include "tst_profilecarryover_e2e.moc"
