/*
 * Checks that opening the application database always ends with a working downloaditem table,
 * whether the path holds nothing, an empty file, bytes that are not a database, a database with
 * other tables or earlier records. Only the non-database file is moved aside, byte for byte. The
 * tests also check that damagedFilePath picks a name no file has yet, and that
 * preserveUnreadableSettings copies a settings file that cannot be parsed before the first write.
 * cleanup runs after each test function, and openingMakesRecordsWork also calls it halfway so that
 * the second open starts from a closed connection.
 */
#include "app/applicationdatabase.h"
#include "downloads/downloaditemstore.h"
#include "settings/damagedfile.h"
#include "settings/settings.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>

// The application database and the settings file when what is on disk is
// missing, empty or damaged: records must work again and nothing the user
// had is thrown away.
class TestDatabase : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        {
            // The false argument fetches the connection without opening it. The inner block drops
            // this handle before removeDatabase, which expects no QSqlDatabase to still refer to
            // the connection.
            QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
            db.close();
        }
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }

    void openingMakesRecordsWork_data()
    {
        // Each row names the setup at the path and whether a ".damaged-" copy must appear
        // afterwards; only "garbage" expects one.
        QTest::addColumn<QString>("state"); // what lies at the path before
        QTest::addColumn<bool>("keptAside");
        QTest::newRow("no file") << "missing" << false;
        QTest::newRow("zero-length file") << "empty" << false;
        QTest::newRow("not a database") << "garbage" << true;
        QTest::newRow("a database without the table") << "foreign table" << false;
        QTest::newRow("records of an earlier run") << "records" << false;
    }
    void openingMakesRecordsWork()
    {
        QFETCH(QString, state);
        QFETCH(bool, keptAside);
        QTemporaryDir folder;
        // The file sits in a "data" subfolder that the next line creates, so the aside copy is
        // searched for in that folder and not in the temporary root.
        const QString path = folder.filePath(QStringLiteral("data/kestrelhub"));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        const QByteArray garbage = QByteArray("this is not an SQLite file\n").repeated(200);
        if (state == QLatin1String("empty") || state == QLatin1String("garbage")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (state == QLatin1String("garbage"))
                file.write(garbage);
        } else if (state != QLatin1String("missing")) {
            openApplicationDatabase(path);
            QSqlQuery query;
            if (state == QLatin1String("records")) {
                QVERIFY(insertDownload({QStringLiteral("5f1c0a7e2b9d4c3a1ef00001"), QStringLiteral("a.txt"), QString(),
                                        QStringLiteral("/d/a.txt"), QString()}));
            } else {
                QVERIFY(query.exec(QStringLiteral("DROP TABLE downloaditem")));
                QVERIFY(query.exec(QStringLiteral("CREATE TABLE other (x integer)")));
            }
            cleanup();
        }

        QSqlDatabase db = openApplicationDatabase(path);
        QVERIFY(db.isOpen());
        QVERIFY(db.tables().contains(QStringLiteral("downloaditem")));
        QVERIFY(insertDownload({QStringLiteral("5f1c0a7e2b9d4c3a1ef00002"), QStringLiteral("b.txt"), QString(),
                                QStringLiteral("/d/b.txt"), QString()}));
        // With earlier records the earlier row plus b.txt give 2; every other row starts empty, so
        // only b.txt counts: 1.
        QCOMPARE(readAllDownloads().size(), state == QLatin1String("records") ? 2 : 1);
        if (state == QLatin1String("foreign table"))
            QVERIFY(db.tables().contains(QStringLiteral("other")));

        const QStringList aside =
            QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("kestrelhub.damaged-*")}, QDir::Files);
        QCOMPARE(aside.size(), keptAside ? 1 : 0);
        if (keptAside) {
            QFile old(QFileInfo(path).absoluteDir().filePath(aside.first()));
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), garbage); // the user's file, untouched
        }
    }

    void damagedNamesDoNotCollide()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("kestrelhub"));
        // Date and time of a fixed moment, so the expected name is known exactly.
        const QDateTime when(QDate(2026, 12, 13), QTime(3, 4, 5));
        const QString first = damagedFilePath(path, when);
        // The name is the path plus ".damaged-" and the moment as year-month-day, a dash, then
        // hour-minute-second.
        QCOMPARE(first, path + QLatin1String(".damaged-20261213-030405"));
        QFile file(first);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // With that name now taken by a real file, the same moment yields the name with "-2"
        // appended.
        QCOMPARE(damagedFilePath(path, when), first + QLatin1String("-2"));
    }

    void unreadableSettingsAreKept_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("keptAside");
        QTest::newRow("unclosed group") << QByteArray("[General-Settings\nisNotification=false\n") << true;
        QTest::newRow("readable") << QByteArray("[General-Settings]\nisNotification=false\n") << false;
    }
    void unreadableSettingsAreKept()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, keptAside);
        const QString file = QSettings(QStringLiteral("kestrelhub"), QStringLiteral("kestrelhub")).fileName();
        const QDir folder = QFileInfo(file).absoluteDir();
        for (const QString &old : folder.entryList({QStringLiteral("kestrelhub.conf.damaged-*")}))
            QVERIFY(QFile::remove(folder.filePath(old)));
        {
            QVERIFY(QDir().mkpath(folder.path()));
            QFile settings(file);
            QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
            settings.write(content);
        }

        const QString copy = preserveUnreadableSettings();
        writeSetting(Keys::AppCurrentVersion, QStringLiteral("1.13")); // the first write of a start

        // An empty returned path means nothing was copied.
        QCOMPARE(!copy.isEmpty(), keptAside);
        const QStringList aside = folder.entryList({QStringLiteral("kestrelhub.conf.damaged-*")});
        QCOMPARE(aside.size(), keptAside ? 1 : 0);
        if (keptAside) {
            QCOMPARE(folder.filePath(aside.first()), copy);
            QFile kept(copy);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), content);
        }
    }
};

KH_TEST_MAIN(TestDatabase)
#include "tst_database.moc"
