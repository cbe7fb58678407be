#include "downloads/downloadnames.h"
#include "downloads/downloadtexts.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <limits>

// The pure rules of the download list: target names, file keys and texts.
class TestDownloadRules : public QObject
{
    Q_OBJECT

private slots:
    void uniqueFileName_data();
    void uniqueFileName();
    void uniqueFileNameSkipsDanglingLinks();
    void safeFileName_data();
    void safeFileName();
    void fileKeyOfUrl_data();
    void fileKeyOfUrl();
    void sizeText_data();
    void sizeText();
    void progressScale_data();
    void progressScale();
    void progressText_data();
    void progressText();
    void endTexts();
    void itemCountText_data();
    void itemCountText();
};

void TestDownloadRules::uniqueFileName_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("running");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("free name") << QStringList() << QStringList() << "a.txt"
                               << "a.txt";
    QTest::newRow("a.txt and a(1).txt present") << QStringList{"a.txt", "a(1).txt"} << QStringList() << "a.txt"
                                                << "a(2).txt";
    QTest::newRow("before the last dot") << QStringList{"report.tar.gz"} << QStringList() << "report.tar.gz"
                                         << "report.tar(1).gz";
    QTest::newRow("no dot") << QStringList{"notes"} << QStringList() << "notes"
                            << "notes(1)";
    QTest::newRow("taken by a running download") << QStringList() << QStringList{"a.txt"} << "a.txt"
                                                 << "a(1).txt";
    QTest::newRow("running and present") << QStringList{"a.txt"} << QStringList{"a(1).txt"} << "a.txt"
                                         << "a(2).txt";
}

void TestDownloadRules::uniqueFileName()
{
    QFETCH(QStringList, present);
    QFETCH(QStringList, running);
    QFETCH(QString, name);
    QFETCH(QString, expected);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (const QString &file : present) {
        QFile f(folder.filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QSet<QString> taken;
    for (const QString &file : running)
        taken.insert(folder.filePath(file));

    QCOMPARE(::uniqueFileName(folder.filePath(name), QStringLiteral("(%1)"), taken), folder.filePath(expected));
}

void TestDownloadRules::uniqueFileNameSkipsDanglingLinks()
{
    QTemporaryDir folder;
    QVERIFY(QFile::link(folder.filePath("nowhere"), folder.filePath("a.txt")));
    QCOMPARE(::uniqueFileName(folder.filePath("a.txt"), QStringLiteral("(%1)")), folder.filePath("a(1).txt"));
}

void TestDownloadRules::safeFileName_data()
{
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "report.pdf"
                           << "report.pdf";
    QTest::newRow("parent folder") << "../x"
                                   << "x";
    QTest::newRow("absolute") << "/etc/passwd"
                              << "passwd";
    QTest::newRow("backslashes") << "..\\..\\evil.exe"
                                 << "evil.exe";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("dot dot") << ".."
                             << "";
    QTest::newRow("ends with a separator") << "folder/"
                                           << "";
    QTest::newRow("spaces kept inside") << "my file (2).txt"
                                        << "my file (2).txt";
}

void TestDownloadRules::safeFileName()
{
    QFETCH(QString, suggested);
    QFETCH(QString, expected);
    QCOMPARE(::safeFileName(suggested), expected);
}

void TestDownloadRules::fileKeyOfUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("key");

    QTest::newRow("filekey item") << "https://app.example/download/a.txt?filekey=5f1c0a7e2b9d&size=3"
                                  << "5f1c0a7e2b9d";
    QTest::newRow("encoded value") << "https://app.example/d?x=1&filekey=a%20b"
                                   << "a b";
    QTest::newRow("query without the item") << "https://app.example/download/no-key.txt?size=2048"
                                            << "https://app.example/download/no-key.txt";
    QTest::newRow("no query") << "https://app.example/download/no-query.txt"
                              << "";
}

void TestDownloadRules::fileKeyOfUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, key);
    QCOMPARE(::fileKeyOfUrl(QUrl(url)), key);
}

void TestDownloadRules::sizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("0") << qint64(0) << "0 bytes";
    QTest::newRow("1023") << qint64(1023) << "1023 bytes";
    QTest::newRow("1024") << qint64(1024) << "1 kB";
    QTest::newRow("1048575") << qint64(1048575) << "1023 kB";
    QTest::newRow("1048576") << qint64(1048576) << "1 MB";
    QTest::newRow("2 GiB") << qint64(2) * 1024 * 1024 * 1024 << "2048 MB";
    QTest::newRow("5 GiB + 1") << qint64(5) * 1024 * 1024 * 1024 + 1 << "5120 MB";
}

void TestDownloadRules::sizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(::sizeText(bytes), text);
}

void TestDownloadRules::progressScale_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<qint64>("shownTotal");

    const qint64 fiveGiB = qint64(5) * 1024 * 1024 * 1024;
    QTest::newRow("unknown size") << qint64(500) << qint64(-1) << 0 << 0 << qint64(0);
    QTest::newRow("zero size") << qint64(0) << qint64(0) << 0 << 2 << qint64(2);
    QTest::newRow("zero total while data arrives") << qint64(4096) << qint64(0) << 0 << 0 << qint64(0);
    QTest::newRow("known") << qint64(300) << qint64(1000) << 300 << 1000 << qint64(1000);
    QTest::newRow("largest int") << qint64(10) << qint64(std::numeric_limits<int>::max()) << 10
                                 << std::numeric_limits<int>::max() << qint64(std::numeric_limits<int>::max());
    QTest::newRow("5 GiB, half") << fiveGiB / 2 << fiveGiB << int(fiveGiB / 2 / 3) << int(fiveGiB / 3) << fiveGiB;
}

void TestDownloadRules::progressScale()
{
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(int, value);
    QFETCH(int, maximum);
    QFETCH(qint64, shownTotal);

    const ProgressScale scale = ::progressScale(received, total);
    QCOMPARE(scale.value, value);
    QCOMPARE(scale.maximum, maximum);
    QCOMPARE(scale.shownTotal, shownTotal);
    QVERIFY(scale.maximum >= 0);
    QVERIFY(scale.value <= scale.maximum || scale.maximum == 0 || total == 0);
}

void TestDownloadRules::progressText_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("shownTotal");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QString>("text");

    const qint64 MiB = 1024 * 1024;
    // 2 MiB in 13.653 s is 150 kB/s; 8 MiB left take 54.6 s.
    QTest::newRow("known total") << 2 * MiB << 10 * MiB << qint64(13653)
                                 << "150 kB/s - 2 MB of 10 MB - 54 seconds remaining";
    QTest::newRow("minutes") << MiB << 100 * MiB << qint64(1000) << "1 MB/s - 1 MB of 100 MB - 1 minutes remaining";
    QTest::newRow("less than a second left") << 999 * qint64(1024) << 1000 * qint64(1024) << qint64(1000)
                                             << "999 kB/s - 999 kB of 1000 kB - 1 seconds remaining";
    QTest::newRow("unknown total (-1)") << qint64(4096) << qint64(0) << qint64(1000)
                                        << "4 kB/s - 4 kB of Unknown size ";
    QTest::newRow("zero total shows 2") << qint64(0) << qint64(2) << qint64(1000) << "0 bytes/s - 0 bytes of 2 bytes ";
    QTest::newRow("no time elapsed") << qint64(4096) << qint64(8192) << qint64(0) << "0 bytes/s - 4 kB of 8 kB ";
    QTest::newRow("beyond 2 GiB") << 3 * 1024 * MiB << 4 * 1024 * MiB << qint64(3000)
                                  << "1024 MB/s - 3072 MB of 4096 MB - 1 seconds remaining";
}

void TestDownloadRules::progressText()
{
    QFETCH(qint64, received);
    QFETCH(qint64, shownTotal);
    QFETCH(qint64, elapsedMs);
    QFETCH(QString, text);

    const QString line = ::progressText(received, shownTotal, elapsedMs);
    QCOMPARE(line, text);
    QVERIFY(!line.contains(QLatin1String("inf")) && !line.contains(QLatin1String("nan")));
}

void TestDownloadRules::endTexts()
{
    QCOMPARE(completedText(12 * 1024 * 1024), QStringLiteral("12 MB-Download Completed"));
    QCOMPARE(stoppedText(2048, 4096), QStringLiteral("2 kB of 4 kB - Stopped"));
    QCOMPARE(interruptedText(0, 0), QStringLiteral("0 bytes of 0 bytes - interrupted"));
}

void TestDownloadRules::itemCountText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << "0 Downloads";
    QTest::newRow("one") << 1 << "1 Download";
    QTest::newRow("two") << 2 << "2 Downloads";
}

void TestDownloadRules::itemCountText()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(::itemCountText(count), text);
}

KH_TEST_MAIN(TestDownloadRules)
#include "tst_downloadrules.moc"
