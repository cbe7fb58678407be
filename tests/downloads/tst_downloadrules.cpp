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

public:
    static void prepareEnvironment(TestEnvironment &environment)
    {
        environment.setVariable("KESTRELHUB_SERVICE_URL", QStringLiteral("http://127.0.0.1:8765"));
    }

private slots:
    void uniqueFileName_data();
    void uniqueFileName();
    void uniqueFileNameSkipsDanglingLinks();
    void uniqueFileNameStaysWithinTheNameLimit();
    void safeFileName_data();
    void safeFileName();
    void downloadFileName_data();
    void downloadFileName();
    void fitFileName_data();
    void fitFileName();
    void fileKeyOfUrl_data();
    void fileKeyOfUrl();
    void fileKeyOnlyFromTheServiceOrigin_data();
    void fileKeyOnlyFromTheServiceOrigin();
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
    QTest::newRow("line breaks") << "a\nb\r.txt"
                                 << "a_b_.txt";
    QTest::newRow("C0, DEL and C1") << QString::fromUtf16(u"a\u0001\u007f\u0085\u009fb.txt") << "a____b.txt";
    QTest::newRow("right-to-left override") << QString::fromUtf16(u"invoice\u202Etxt.exe") << "invoice_txt.exe";
    QTest::newRow("every direction control")
        << QString::fromUtf16(u"\u202Aa\u202B\u202C\u202D\u2066\u2067\u2068\u2069\u200E\u200Fz") << "_a_________z";
    QTest::newRow("other marks kept") << QString::fromUtf16(u"r\u00e9sum\u00e9 \u62a5\u544a.pdf")
                                      << QString::fromUtf16(u"r\u00e9sum\u00e9 \u62a5\u544a.pdf");
    QTest::newRow("only controls around dots") << "\t..\n"
                                               << "_.._";
}

void TestDownloadRules::safeFileName()
{
    QFETCH(QString, suggested);
    QFETCH(QString, expected);
    QCOMPARE(::safeFileName(suggested), expected);
}

void TestDownloadRules::downloadFileName_data()
{
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");

    QTest::newRow("the suggestion") << "a.txt"
                                    << "https://app.example/download/b.txt"
                                    << "a.txt";
    QTest::newRow("dot dot: the address") << ".."
                                          << "https://app.example/download/b.txt?filekey=k"
                                          << "b.txt";
    QTest::newRow("empty: the address, decoded") << ""
                                                 << "https://app.example/files/my%20notes.txt"
                                                 << "my notes.txt";
    QTest::newRow("the address made safe too") << "."
                                               << "https://app.example/files/a%0Ab.txt"
                                               << "a_b.txt";
    QTest::newRow("neither: download") << ".."
                                       << "https://app.example/"
                                       << "download";
    QTest::newRow("address of dots: download") << ""
                                               << "https://app.example/files/.."
                                               << "download";
}

void TestDownloadRules::downloadFileName()
{
    QFETCH(QString, suggested);
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QCOMPARE(::downloadFileName(suggested, QUrl(url)), expected);
}

void TestDownloadRules::fitFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    // Room is left for the engine's ".download" while the file arrives: 246 bytes.
    const QString a300 = QString(300, QLatin1Char('a'));
    QTest::newRow("short stays") << "report.pdf"
                                 << "report.pdf";
    QTest::newRow("246 bytes stay") << QString(242, QLatin1Char('a')) + ".txt"
                                    << QString(242, QLatin1Char('a')) + ".txt";
    QTest::newRow("extension kept") << a300 + ".txt" << QString(242, QLatin1Char('a')) + ".txt";
    QTest::newRow("last extension kept") << a300 + ".tar.gz" << QString(243, QLatin1Char('a')) + ".gz";
    QTest::newRow("no extension") << a300 << QString(246, QLatin1Char('a'));
    // Three bytes each in UTF-8: 80 of them (240 bytes) leave room for ".txt".
    QTest::newRow("whole characters") << QString(100, QChar(0x62a5)) + ".txt" << QString(80, QChar(0x62a5)) + ".txt";
    // Four bytes each, as surrogate pairs: a pair is never split.
    QString emoji;
    for (int i = 0; i < 70; ++i)
        emoji += QString::fromUtf16(u"\U0001F600");
    QTest::newRow("surrogate pairs") << emoji + ".png" << emoji.left(2 * 60) + ".png";
    QTest::newRow("an extension too long to keep") << "a." + a300 << "a." + QString(244, QLatin1Char('a'));
}

void TestDownloadRules::fitFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QString fitted = ::fitFileName(name);
    QCOMPARE(fitted, expected);
    QVERIFY(fitted.toUtf8().size() + qstrlen(EngineTemporarySuffix) <= 255);
}

void TestDownloadRules::uniqueFileNameStaysWithinTheNameLimit()
{
    QTemporaryDir folder;
    const QString name = QString(242, QLatin1Char('a')) + ".txt";
    QFile present(folder.filePath(name));
    QVERIFY(present.open(QIODevice::WriteOnly));
    const QString unique = ::uniqueFileName(folder.filePath(name), QStringLiteral("(%1)"));
    QCOMPARE(QFileInfo(unique).fileName(), QString(239, QLatin1Char('a')) + "(1).txt");
    QFile next(unique + QLatin1String(EngineTemporarySuffix));
    QVERIFY2(next.open(QIODevice::WriteOnly), qPrintable(next.errorString())); // the file system takes it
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

void TestDownloadRules::fileKeyOnlyFromTheServiceOrigin_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("key");

    QTest::newRow("the service") << "http://127.0.0.1:8765/download/a.txt?filekey=5f1c0a7e2b9d"
                                 << "5f1c0a7e2b9d";
    QTest::newRow("the service, no item") << "http://127.0.0.1:8765/download/a.txt?size=1"
                                          << "http://127.0.0.1:8765/download/a.txt";
    QTest::newRow("another host") << "http://localhost:8765/download/a.txt?filekey=5f1c0a7e2b9d"
                                  << "";
    QTest::newRow("another port") << "http://127.0.0.1:8766/download/a.txt?filekey=5f1c0a7e2b9d"
                                  << "";
    QTest::newRow("another scheme") << "https://127.0.0.1:8765/download/a.txt?filekey=5f1c0a7e2b9d"
                                    << "";
    QTest::newRow("the service's name as a user") << "http://127.0.0.1:8765@evil.example/a?filekey=5f1c0a7e2b9d"
                                                  << "";
    QTest::newRow("a data address") << "data:text/plain,x?filekey=5f1c0a7e2b9d"
                                    << "";
}

void TestDownloadRules::fileKeyOnlyFromTheServiceOrigin()
{
    QFETCH(QString, url);
    QFETCH(QString, key);
    QCOMPARE(::fileKeyOfDownload(QUrl(url)), key);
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
