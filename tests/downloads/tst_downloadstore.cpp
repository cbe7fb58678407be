#include "downloads/downloaditemstore.h"
#include "testenvironment.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

// The download records against a real SQLite file on the default connection.
class TestDownloadStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void statements();
    void twoRowsWithOneKey();
    void finishedFileKeys_data();
    void finishedFileKeys();
    void emptyKeys();
    void databaseWithoutTable();
    void closedDatabase();
    void deletedDatabaseFile();
    void corruptDatabase();
    void readOnlyDatabase();

private:
    bool openDatabase(const QString &path, const QString &options = QString());
    static DownloadRecord record(const QString &key, const QString &location);
    static QStringList states();

    QScopedPointer<QTemporaryDir> m_folder;
    QString m_path;
};

bool TestDownloadStore::openDatabase(const QString &path, const QString &options)
{
    QSqlDatabase db = QSqlDatabase::contains()
                          ? QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.close();
    db.setDatabaseName(path);
    db.setConnectOptions(options);
    return db.open();
}

DownloadRecord TestDownloadStore::record(const QString &key, const QString &location)
{
    DownloadRecord r;
    r.filekey = key;
    r.filename = QFileInfo(location).fileName();
    r.url = QStringLiteral("http://127.0.0.1/download/x?filekey=") + key;
    r.location = location;
    return r;
}

// "key:state" of every row, in the order the database returns them.
QStringList TestDownloadStore::states()
{
    QStringList result;
    for (const StoredDownload &row : readAllDownloads())
        result << row.filekey + QLatin1Char(':') + QString::number(row.fileState);
    return result;
}

void TestDownloadStore::init()
{
    m_folder.reset(new QTemporaryDir);
    QVERIFY(m_folder->isValid());
    m_path = m_folder->filePath(QStringLiteral("kestrelhub"));
    QVERIFY(openDatabase(m_path));
    QVERIFY(createDownloadTable());
}

void TestDownloadStore::cleanup()
{
    QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();
    m_folder.reset();
}

void TestDownloadStore::statements()
{
    QVERIFY(createDownloadTable()); // a second call leaves the table alone
    QVERIFY(insertDownload(record(QStringLiteral("key-one-0001"), QStringLiteral("/d/a.txt"))));
    QVERIFY(insertDownload(record(QStringLiteral("key-two-0002"), QStringLiteral("/d/b.txt"))));

    const QList<StoredDownload> rows = readAllDownloads();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).filename, QStringLiteral("a.txt"));
    QCOMPARE(rows.at(0).location, QStringLiteral("/d/a.txt"));
    QCOMPARE(rows.at(0).filesize, QString());
    QCOMPARE(rows.at(0).fileState, 0);

    QVERIFY(updateFileSizeAndState(FileFinished, QStringLiteral("12 MB-Download Completed"),
                                   QStringLiteral("key-one-0001")));
    QCOMPARE(readAllDownloads().at(0).filesize, QStringLiteral("12 MB-Download Completed"));
    QVERIFY(updateFileState(FileMissing, QStringLiteral("key-two-0002")));
    QCOMPARE(states(), (QStringList{"key-one-0001:1", "key-two-0002:2"}));
    QCOMPARE(::finishedFileKeys(), QStringLiteral("'key-one-0001',"));
    QCOMPARE(locationOfFile(QStringLiteral("key-two-0002")), QStringLiteral("/d/b.txt"));
    QCOMPARE(locationOfFile(QStringLiteral("unknown-key")), QString());

    QVERIFY(removeDownload(QStringLiteral("key-one-0001")));
    QCOMPARE(states(), QStringList{"key-two-0002:2"});
    QVERIFY(removeAllDownloads());
    QVERIFY(readAllDownloads().isEmpty());
}

void TestDownloadStore::twoRowsWithOneKey()
{
    QVERIFY(insertDownload(record(QStringLiteral("shared-key-1"), QStringLiteral("/d/first.txt"))));
    QVERIFY(insertDownload(record(QStringLiteral("other-key-22"), QStringLiteral("/d/other.txt"))));
    QVERIFY(insertDownload(record(QStringLiteral("shared-key-1"), QStringLiteral("/d/second.txt"))));

    QVERIFY(updateFileState(FileFinished, QStringLiteral("shared-key-1")));
    QCOMPARE(states(), (QStringList{"shared-key-1:1", "other-key-22:0", "shared-key-1:1"}));
    QCOMPARE(locationOfFile(QStringLiteral("shared-key-1")), QStringLiteral("/d/second.txt"));
    QCOMPARE(::finishedFileKeys(), QStringLiteral("'shared-key-1','shared-key-1',"));

    QVERIFY(removeDownload(QStringLiteral("shared-key-1")));
    QCOMPARE(states(), QStringList{"other-key-22:0"});
}

void TestDownloadStore::finishedFileKeys_data()
{
    QTest::addColumn<QStringList>("finished");
    QTest::addColumn<QStringList>("unfinished");
    QTest::addColumn<QString>("expected");

    QTest::newRow("none") << QStringList() << QStringList{"abcdefghij"} << "";
    QTest::newRow("9 and 10 characters") << QStringList{"ninechar9", "tenchars10"} << QStringList() << "'tenchars10',";
    QTest::newRow("only state 1 counts") << QStringList{"5f1c0a7e2b9d4c3a1ef00001"}
                                         << QStringList{"5f1c0a7e2b9d4c3a1ef00002"} << "'5f1c0a7e2b9d4c3a1ef00001',";
    // A stored key cannot end the page's array early.
    QTest::newRow("quote in a key") << QStringList{"abc'];alert(1);//"} << QStringList() << "'abc\\'];alert(1);//',";
}

void TestDownloadStore::finishedFileKeys()
{
    QFETCH(QStringList, finished);
    QFETCH(QStringList, unfinished);
    QFETCH(QString, expected);

    for (const QString &key : finished) {
        QVERIFY(insertDownload(record(key, QStringLiteral("/d/f"))));
        QVERIFY(updateFileState(FileFinished, key));
    }
    for (const QString &key : unfinished)
        QVERIFY(insertDownload(record(key, QStringLiteral("/d/u"))));
    QCOMPARE(::finishedFileKeys(), expected);
}

void TestDownloadStore::emptyKeys()
{
    QVERIFY(insertDownload(record(QString(), QStringLiteral("/d/one"))));
    QVERIFY(insertDownload(record(QStringLiteral("some-key-123"), QStringLiteral("/d/keyed"))));
    QVERIFY(insertDownload(record(QString(), QStringLiteral("/d/two"))));

    QSqlQuery stored(QStringLiteral("select count(*) from downloaditem where filekey=''"));
    QVERIFY(stored.next());
    QCOMPARE(stored.value(0).toInt(), 2); // stored as '', not NULL

    QVERIFY(updateFileSizeAndState(FileFinished, QStringLiteral("done"), QString()));
    QCOMPARE(states(), (QStringList{":1", "some-key-123:0", ":1"}));
    QCOMPARE(::finishedFileKeys(), QString());
    QVERIFY(removeDownload(QString()));
    QCOMPARE(states(), QStringList{"some-key-123:0"});
}

void TestDownloadStore::databaseWithoutTable()
{
    const QString path = m_folder->filePath(QStringLiteral("without-table"));
    QVERIFY(openDatabase(path));
    QVERIFY(!insertDownload(record(QStringLiteral("some-key-123"), QStringLiteral("/d/x"))));
    QVERIFY(!updateFileState(FileFinished, QStringLiteral("some-key-123")));
    QVERIFY(!updateFileSizeAndState(FileFinished, QString(), QStringLiteral("some-key-123")));
    QVERIFY(!removeDownload(QStringLiteral("some-key-123")));
    QVERIFY(!removeAllDownloads());
    QCOMPARE(locationOfFile(QStringLiteral("some-key-123")), QString());
    QCOMPARE(::finishedFileKeys(), QString());
    QVERIFY(readAllDownloads().isEmpty());
}

void TestDownloadStore::closedDatabase()
{
    QVERIFY(insertDownload(record(QStringLiteral("some-key-123"), QStringLiteral("/d/x"))));
    QVERIFY(updateFileState(FileFinished, QStringLiteral("some-key-123")));
    QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();

    QVERIFY(!insertDownload(record(QStringLiteral("other-key-12"), QStringLiteral("/d/y"))));
    QVERIFY(!removeAllDownloads());
    QCOMPARE(locationOfFile(QStringLiteral("some-key-123")), QString());
    QCOMPARE(::finishedFileKeys(), QString());
    QVERIFY(readAllDownloads().isEmpty());
}

void TestDownloadStore::deletedDatabaseFile()
{
    QVERIFY(insertDownload(record(QStringLiteral("some-key-123"), QStringLiteral("/d/x"))));
    QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();
    QVERIFY(QFile::remove(m_path));

    // What the next start does when the file is gone.
    QVERIFY(openDatabase(m_path));
    QVERIFY(createDownloadTable());
    QVERIFY(QFileInfo::exists(m_path));
    QVERIFY(readAllDownloads().isEmpty());
    QVERIFY(insertDownload(record(QStringLiteral("new-key-1234"), QStringLiteral("/d/n"))));
    QCOMPARE(states(), QStringList{"new-key-1234:0"});
}

void TestDownloadStore::corruptDatabase()
{
    const QString path = m_folder->filePath(QStringLiteral("corrupt"));
    const QByteArray garbage = QByteArray("this is not a database ").repeated(200);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    openDatabase(path); // may or may not report the damage here
    QVERIFY(!createDownloadTable());
    QVERIFY(!insertDownload(record(QStringLiteral("some-key-123"), QStringLiteral("/d/x"))));
    QVERIFY(!updateFileSizeAndState(FileFinished, QString(), QStringLiteral("some-key-123")));
    QCOMPARE(::finishedFileKeys(), QString());
    QVERIFY(readAllDownloads().isEmpty());

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), garbage);
}

void TestDownloadStore::readOnlyDatabase()
{
    QVERIFY(insertDownload(record(QStringLiteral("some-key-123"), QStringLiteral("/d/x"))));
    QVERIFY(updateFileState(FileFinished, QStringLiteral("some-key-123")));
    QVERIFY(openDatabase(m_path, QStringLiteral("QSQLITE_OPEN_READONLY")));

    QVERIFY(!insertDownload(record(QStringLiteral("other-key-12"), QStringLiteral("/d/y"))));
    QVERIFY(!removeAllDownloads());
    // Reading still works.
    QCOMPARE(::finishedFileKeys(), QStringLiteral("'some-key-123',"));
    QCOMPARE(states(), QStringList{"some-key-123:1"});
}

KH_TEST_MAIN(TestDownloadStore)
#include "tst_downloadstore.moc"
