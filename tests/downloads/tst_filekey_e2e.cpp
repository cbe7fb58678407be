/*
 * Drives the real client against the service end to end to check that a download started by a page
 * from another origin cannot take over the file key of the service's own download. The client's
 * download folder is set inside a scratch profile. The files page then downloads a file, and a
 * pop-up page downloads a different file that claims the same key. The page finally asks the
 * client to open the file by that key. The checks read three things: the event stream the page
 * posts, a log that the desktop opener writes of each URL it receives, and the client's SQLite
 * download table.
 */
#include "e2esession.h"
#include "settings/settings.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>

namespace
{

// A file of the stand-in's files page.
constexpr char NotesKey[] = "5f1c0a7e2b9d4c3a1ef00002";
constexpr char NotesName[] = "design-notes.txt";
constexpr char AttackerName[] = "invoice.txt";
// Byte count the other page's file must reach on disk; the size check polls until it matches
// exactly, which also tells that file apart from the service's.
constexpr qint64 AttackerSize = 77;
// Sixty seconds, shared by every wait on a page load, a download or a stored record.
constexpr int PageTimeoutMs = 60000;

// Events carry their payload under "data"; a missing or non-object value gives an empty object, so
// the predicates below just see empty values.
QJsonObject dataOf(const QJsonObject &event)
{
    return event.value(QLatin1String("data")).toObject();
}

bool hasPath(const QJsonObject &event, const QString &path)
{
    return dataOf(event).value(QLatin1String("path")).toString() == path;
}

// A missing "ready" reads as false, so only an explicit true from the page counts.
bool isBridgeReady(const QJsonObject &event)
{
    return dataOf(event).value(QLatin1String("ready")).toBool();
}

} // namespace

// Another site's page must not be able to swap the file that the service's
// page opens by its key.
class TestFileKeyEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void anotherSiteCannotClaimAFileKey();

private:
    static QJsonObject queueAction(const E2eSession &session, const QJsonObject &action);
    // "key|name|state" of the client's stored download records, oldest first.
    static QStringList storedRecords(const QString &profileHome);
    static QStringList openedFiles(const QString &log);
};

// Posts the action for the page to run, then waits up to 20 s for the actionDone event of the same
// action name. The result is empty if none arrives, so callers check its "ok".
QJsonObject TestFileKeyEndToEnd::queueAction(const E2eSession &session, const QJsonObject &action)
{
    session.post(QStringLiteral("/__test/queue-action"), QJsonDocument(action).toJson());
    // Only completions of the same action name match, so a leftover completion of another kind of
    // action is skipped.
    return session.waitForEvent(QStringLiteral("actionDone"), 20000, [&action](const QJsonObject &event) {
        return dataOf(event).value(QLatin1String("action")) == action.value(QLatin1String("action"));
    });
}

QStringList TestFileKeyEndToEnd::storedRecords(const QString &profileHome)
{
    QStringList records;
    {
        // A named connection is used, and the inner scope destroys db before removeDatabase, which
        // must not run while a handle to the connection is still alive.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("client"));
        db.setDatabaseName(profileHome + QLatin1String("/.local/share/Kestrelhub/Kestrelhub/kestrelhub"));
        // Read-only, so polling while the client runs cannot write to its database.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // If the file is missing or cannot be opened, the list stays empty, which the polling
        // below reads as not yet two records.
        if (db.open()) {
            // Ordering by id gives oldest first, which the final comparison relies on: the
            // service's file, then the other site's.
            QSqlQuery query(QStringLiteral("select filekey, filename, fileState from downloaditem order by id"), db);
            while (query.next())
                records << QStringList{query.value(0).toString(), query.value(1).toString(), query.value(2).toString()}
                               .join(QLatin1Char('|'));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("client"));
    return records;
}

// Each log line is one URL and is turned into a local path. Blank lines, such as the one after the
// last newline, are skipped. A log not yet written reads as no files.
QStringList TestFileKeyEndToEnd::openedFiles(const QString &log)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList files;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            files << QUrl(QString::fromUtf8(line)).toLocalFile();
    }
    return files;
}

void TestFileKeyEndToEnd::anotherSiteCannotClaimAFileKey()
{
    TestEnvironment profile;
    // The folder name has a space, and the setting is applied before the client starts.
    const QString folder = profile.root() + QLatin1String("/saved files");
    QVERIFY(QDir().mkpath(folder));
    E2eSession session(profile.root());
    session.setClientSetting(Keys::DefaultDownloadPath, folder);
    QVERIFY(session.startService());

    // The desktop's opener, as the client starts it: it only notes the address.
    const QString openedLog = session.fakeDesktopOpener();
    QVERIFY(!openedLog.isEmpty());

    QVERIFY(session.startClient());
    QVERIFY2(!session.waitForEvent(QStringLiteral("bridge"), PageTimeoutMs, isBridgeReady).isEmpty(),
             "the home page never got the client's objects");
    // Clearing events here makes the next bridge wait match only the files page's report, not the
    // home page's.
    session.resetEvents();
    queueAction(session, {{"action", "navigate"}, {"path", "/files"}});
    QVERIFY(!session
                 .waitForEvent(QStringLiteral("load"), PageTimeoutMs,
                               [](const QJsonObject &event) { return hasPath(event, QStringLiteral("/files")); })
                 .isEmpty());
    // Navigation loads a new page, so the client's objects must be ready again before the click.
    QVERIFY(!session.waitForEvent(QStringLiteral("bridge"), PageTimeoutMs, isBridgeReady).isEmpty());

    // The service's own file, downloaded from its files page.
    const QJsonObject click = queueAction(
        session, {{"action", "click"}, {"selector", QStringLiteral("a[href^=\"/download/%1\"]").arg(NotesName)}});
    QVERIFY2(dataOf(click).value(QLatin1String("ok")).toBool(), qPrintable(QJsonDocument(click).toJson()));
    // A finished download reaches the page as an event named "fileDownloaded:" followed by the
    // file key; this one must carry the service's key.
    const auto notesDownloaded = [](const QJsonObject &event) {
        return dataOf(event).value(QLatin1String("name")).toString() ==
               QLatin1String("fileDownloaded:") + QLatin1String(NotesKey);
    };
    QVERIFY(!session.waitForEvent(QStringLiteral("clientEvents.trigger"), PageTimeoutMs, notesDownloaded).isEmpty());
    const QString notesPath = QDir(folder).filePath(QLatin1String(NotesName));
    QVERIFY(QFileInfo::exists(notesPath));

    // The service's page opens another site in a pop-up; that page downloads
    // a file of its own under the service's key.
    session.resetEvents();
    // The pop-up's query asks the page to download AttackerName, AttackerSize bytes long, under
    // the service's key.
    const QString attacker = QStringLiteral("http://localhost:%1/attacker?key=%2&name=%3&size=%4")
                                 .arg(session.servicePort())
                                 .arg(QLatin1String(NotesKey), QLatin1String(AttackerName))
                                 .arg(AttackerSize);
    // The pop-up is opened from the files page's own window.
    const QJsonObject opened = queueAction(session, {{"action", "windowOpen"}, {"url", attacker}, {"page", "/files"}});
    QVERIFY2(dataOf(opened).value(QLatin1String("ok")).toBool(), qPrintable(QJsonDocument(opened).toJson()));
    QVERIFY2(!session.waitForEvent(QStringLiteral("attackerDownload"), PageTimeoutMs).isEmpty(),
             "the other site's page did not start its download");

    // The other site's file is saved and recorded.
    const QString attackerPath = QDir(folder).filePath(QLatin1String(AttackerName));
    // Both are polled, since saving and recording finish after the page reports starting its
    // download.
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(attackerPath).size(), AttackerSize, PageTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(storedRecords(profile.home()).size(), 2, PageTimeoutMs);

    // The service's page asks to open its file: the service's own file opens.
    const QJsonObject open = queueAction(session, {{"action", "call"},
                                                   {"object", "WebExtensionWin10"},
                                                   {"method", "openFile"},
                                                   {"args", QJsonArray{QLatin1String(NotesKey)}},
                                                   {"page", "/files"}});
    QVERIFY2(dataOf(open).value(QLatin1String("ok")).toBool(), qPrintable(QJsonDocument(open).toJson()));
    // Waits for the first opening, then requires exactly one entry, the service's file, so a wrong
    // file or a second opening fails.
    QTRY_VERIFY_WITH_TIMEOUT(!openedFiles(openedLog).isEmpty(), PageTimeoutMs);
    QCOMPARE(openedFiles(openedLog), QStringList{notesPath});

    // The other site's file is listed under no key.
    QCOMPARE(storedRecords(profile.home()),
             (QStringList{QLatin1String(NotesKey) + QLatin1String("|") + QLatin1String(NotesName) + "|1",
                          QLatin1String("|") + QLatin1String(AttackerName) + "|1"}));

    // And the service's page never heard of the other site's download.
    for (const QJsonValue &value : session.events()) {
        const QJsonObject event = value.toObject();
        // Events were cleared before the pop-up opened, so any trigger seen here came after the
        // other page's download.
        if (event.value(QLatin1String("type")).toString() == QLatin1String("clientEvents.trigger"))
            QFAIL(qPrintable(QJsonDocument(event).toJson()));
    }
}

KH_TEST_MAIN(TestFileKeyEndToEnd)
#include "tst_filekey_e2e.moc"
