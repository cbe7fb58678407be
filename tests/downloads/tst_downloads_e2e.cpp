#include "e2esession.h"
#include "settings/settings.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace
{

// Two files of the stand-in's files page.
constexpr char NotesKey[] = "5f1c0a7e2b9d4c3a1ef00002";
constexpr char NotesName[] = "design-notes.txt";
constexpr qint64 NotesSize = 4096;
constexpr char ReportKey[] = "5f1c0a7e2b9d4c3a1ef00001";
constexpr char ReportName[] = "Quarterly report.pdf";
constexpr int PageTimeoutMs = 60000;

QJsonObject dataOf(const QJsonObject &event)
{
    return event.value(QLatin1String("data")).toObject();
}

bool isFileState(const QJsonObject &event, const char *key, bool downloaded)
{
    const QJsonObject data = dataOf(event);
    return data.value(QLatin1String("key")).toString() == QLatin1String(key) &&
           data.value(QLatin1String("downloaded")).toBool() == downloaded;
}

bool isDownloadedNotice(const QJsonObject &event, const char *key)
{
    return dataOf(event).value(QLatin1String("name")).toString() ==
           QLatin1String("fileDownloaded:") + QLatin1String(key);
}

} // namespace

// The real client saves files from the stand-in's files page, tells the page,
// and remembers them across a restart.
class TestDownloadsEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void downloadsAreSavedAnnouncedAndRemembered();

private:
    static bool openFilesPage(const E2eSession &session);
    static QJsonObject queueAction(const E2eSession &session, const QJsonObject &action);
    static bool showDownloadManager(E2eSession &session);
    // "key:state" of the client's stored download records.
    static QStringList storedStates(const QString &profileHome);
};

QJsonObject TestDownloadsEndToEnd::queueAction(const E2eSession &session, const QJsonObject &action)
{
    session.post(QStringLiteral("/__test/queue-action"), QJsonDocument(action).toJson());
    return session.waitForEvent(QStringLiteral("actionDone"), 20000, [&action](const QJsonObject &event) {
        return dataOf(event).value(QLatin1String("action")) == action.value(QLatin1String("action"));
    });
}

bool TestDownloadsEndToEnd::openFilesPage(const E2eSession &session)
{
    const auto ready = [](const QJsonObject &event) { return dataOf(event).value(QLatin1String("ready")).toBool(); };
    if (session.waitForEvent(QStringLiteral("bridge"), PageTimeoutMs, ready).isEmpty())
        return false;
    session.resetEvents();
    queueAction(session, {{"action", "navigate"}, {"path", "/files"}});
    return !session
                .waitForEvent(QStringLiteral("load"), PageTimeoutMs,
                              [](const QJsonObject &event) {
                                  return dataOf(event).value(QLatin1String("path")).toString() ==
                                         QLatin1String("/files");
                              })
                .isEmpty() &&
           !session.waitForEvent(QStringLiteral("bridge"), PageTimeoutMs, ready).isEmpty();
}

bool TestDownloadsEndToEnd::showDownloadManager(E2eSession &session)
{
    // The main window's "Download Manager" shortcut.
    QProcess tool;
    tool.start(QStringLiteral("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                QString::number(session.client()->processId()), QStringLiteral("--name"), QStringLiteral("Kestrelhub"),
                QStringLiteral("windowfocus"), QStringLiteral("--sync"), QStringLiteral("key"),
                QStringLiteral("ctrl+h")});
    tool.waitForFinished(10000);
    return session.waitForWindowTitle(QStringLiteral("Downloads"), 10000);
}

QStringList TestDownloadsEndToEnd::storedStates(const QString &profileHome)
{
    QStringList states;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("client"));
        db.setDatabaseName(profileHome + QLatin1String("/.local/share/Kestrelhub/Kestrelhub/kestrelhub"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(QStringLiteral("select filekey, fileState from downloaditem order by id"), db);
            while (query.next())
                states << query.value(0).toString() + QLatin1Char(':') + query.value(1).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("client"));
    return states;
}

void TestDownloadsEndToEnd::downloadsAreSavedAnnouncedAndRemembered()
{
    TestEnvironment profile;
    const QString folder = profile.root() + QLatin1String("/saved files");
    QVERIFY(QDir().mkpath(folder));
    E2eSession session(profile.root());
    session.setClientSetting(Keys::DefaultDownloadPath, folder);
    QFile earlier(QDir(folder).filePath(QLatin1String(NotesName)));
    QVERIFY(earlier.open(QIODevice::WriteOnly)); // a file of that name is there already
    earlier.close();

    QVERIFY(session.startService());
    QVERIFY(session.startClient());
    QVERIFY2(openFilesPage(session), "the files page never got the client's objects");
    QVERIFY(!session
                 .waitForEvent(QStringLiteral("fileState"), PageTimeoutMs,
                               [](const QJsonObject &event) { return isFileState(event, NotesKey, false); })
                 .isEmpty());

    // A click saves each file under a free name, brings the list forward and tells the page.
    for (const char *name : {NotesName, ReportName}) {
        const QJsonObject click = queueAction(
            session, {{"action", "click"},
                      {"selector", QStringLiteral("a[href^=\"/download/%1\"]")
                                       .arg(QString::fromLatin1(QUrl::toPercentEncoding(QLatin1String(name))))}});
        QVERIFY2(dataOf(click).value(QLatin1String("ok")).toBool(), qPrintable(QJsonDocument(click).toJson()));
    }
    for (const char *key : {NotesKey, ReportKey}) {
        QVERIFY2(!session
                      .waitForEvent(QStringLiteral("clientEvents.trigger"), PageTimeoutMs,
                                    [key](const QJsonObject &event) { return isDownloadedNotice(event, key); })
                      .isEmpty(),
                 key);
        QVERIFY(!session
                     .waitForEvent(QStringLiteral("fileState"), PageTimeoutMs,
                                   [key](const QJsonObject &event) { return isFileState(event, key, true); })
                     .isEmpty());
    }
    QVERIFY(session.waitForWindowTitle(QStringLiteral("Downloads"), 10000));
    const QString notes = QDir(folder).filePath(QStringLiteral("design-notes(1).txt"));
    QCOMPARE(QFileInfo(notes).size(), NotesSize);
    QCOMPARE(QFileInfo(QDir(folder).filePath(QLatin1String(ReportName))).size(), qint64(256 * 1024));
    QCOMPARE(QFileInfo(earlier).size(), qint64(0)); // nothing was overwritten

    // After a restart the bridge script lists both keys; then one file goes missing.
    session.stopClient();
    QCOMPARE(storedStates(profile.home()),
             (QStringList{QLatin1String(NotesKey) + ":1", QLatin1String(ReportKey) + ":1"}));
    QVERIFY(QFile::remove(QDir(folder).filePath(QLatin1String(ReportName))));
    session.resetEvents();
    QVERIFY(session.startClient());
    QVERIFY2(openFilesPage(session), "the files page never got the client's objects after the restart");
    for (const char *key : {NotesKey, ReportKey}) {
        QVERIFY2(!session
                      .waitForEvent(QStringLiteral("fileState"), PageTimeoutMs,
                                    [key](const QJsonObject &event) { return isFileState(event, key, true); })
                      .isEmpty(),
                 key);
    }

    // The list comes back from the records: the missing file's row is marked and the page told.
    QVERIFY(showDownloadManager(session));
    QVERIFY(!session
                 .waitForEvent(QStringLiteral("fileState"), PageTimeoutMs,
                               [](const QJsonObject &event) { return isFileState(event, ReportKey, false); })
                 .isEmpty());

    // The page asks to open the missing file: it hears that the file is gone.
    session.resetEvents();
    const QJsonObject open = queueAction(session, {{"action", "call"},
                                                   {"object", "WebExtensionWin10"},
                                                   {"method", "openFile"},
                                                   {"args", QJsonArray{QLatin1String(ReportKey)}}});
    QVERIFY(dataOf(open).value(QLatin1String("ok")).toBool());
    QVERIFY(!session
                 .waitForEvent(QStringLiteral("clientEvents.trigger"), PageTimeoutMs,
                               [](const QJsonObject &event) { return isDownloadedNotice(event, ReportKey); })
                 .isEmpty());

    session.stopClient();
    QCOMPARE(storedStates(profile.home()),
             (QStringList{QLatin1String(NotesKey) + ":1", QLatin1String(ReportKey) + ":2"}));
}

KH_TEST_MAIN(TestDownloadsEndToEnd)
#include "tst_downloads_e2e.moc"
