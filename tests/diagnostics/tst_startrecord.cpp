/*
 * Replays histories of runs through a real record file to check when a start becomes a safe one:
 * each start reads the record the previous run left and writes a new one, as separate client
 * processes would. Further cases check that damaged, empty, mistyped or oversized files read as a
 * past with no running start and no crashed starts. A last case checks that every field survives a
 * write and a read, including into a folder that does not exist yet.
 */
#include "diagnostics/startrecord.h"
#include "testenvironment.h"

#include <QFile>
#include <QTemporaryDir>

using namespace StartRecord;

namespace {

// Plays a history of runs through the record file and tells whether the
// last start is a safe one. Letters: s start, f start with --safe-mode,
// t the run settles (a minute without crashing), e clean exit; a run that
// ends without "e" crashed.
bool lastStartIsSafe(const QString &file, const QString &history)
{
    // A fixed clock moved 5 seconds per event keeps startedAt reproducible. Settling comes from an
    // explicit "t" event, not from elapsed time.
    QDateTime now = QDateTime::fromString(QStringLiteral("2026-01-01T10:00:00Z"), Qt::ISODate);
    Record current;
    for (const QChar event : history) {
        now = now.addSecs(5);
        // Only starts read the file. "t" and "e" change the in-memory record of the running start,
        // as that same process would. Spaces skip the write through continue.
        if (event == QLatin1Char('s') || event == QLatin1Char('f'))
            current = afterStart(read(file), now, event == QLatin1Char('f'));
        else if (event == QLatin1Char('t'))
            current = afterSettling(current);
        else if (event == QLatin1Char('e'))
            current = afterCleanExit(current);
        else
            continue;
        write(file, current);
    }
    // For an empty history this is the verdict on a default Record.
    return needsSafeMode(current);
}

} // namespace

class TestStartRecord : public QObject
{
    Q_OBJECT

private slots:
    void safeModeAfterCrashedStarts_data()
    {
        QTest::addColumn<QString>("history");
        QTest::addColumn<bool>("safe");
        QTest::newRow("first start ever") << "s" << false;
        QTest::newRow("one crashed start") << "s s" << false;
        // Each start that finds the previous run still marked running and unsettled counts one
        // crashed start. In "s s s" the second and third starts each count one, and two make the
        // third start safe, while "s s" stays normal.
        QTest::newRow("two crashed starts") << "s s s" << true;
        QTest::newRow("three crashed starts") << "s s s s" << true;
        QTest::newRow("crashes after settling are not crashed starts") << "st st s" << false;
        QTest::newRow("one settled crash between two quick ones") << "s st s" << false;
        // A clean exit resets the count. In "s se s s" only the third run crashed before the last
        // start, so one crashed start is not enough.
        QTest::newRow("a clean exit between two quick crashes") << "s se s s" << false;
        QTest::newRow("clean exits only") << "se se se s" << false;
        QTest::newRow("safe mode exits cleanly: normal again") << "s s se s" << false;
        QTest::newRow("safe mode crashes: safe again") << "s s s s" << true;
        QTest::newRow("safe mode settles, then exits cleanly") << "s s ste s" << false;
        QTest::newRow("safe mode settles, then crashes: not a crashed start") << "s s st s" << false;
        // --safe-mode alone makes the first start safe. "f s" is normal again, so the request does
        // not carry over and a single crash does not count as two.
        QTest::newRow("asked for") << "f" << true;
        QTest::newRow("asked for, then normal") << "fe s" << false;
        QTest::newRow("asked for and crashed once") << "f s" << false;
    }
    void safeModeAfterCrashedStarts()
    {
        QFETCH(QString, history);
        QFETCH(bool, safe);
        QTemporaryDir folder;
        QCOMPARE(lastStartIsSafe(folder.filePath(QStringLiteral("record.json")), history), safe);
    }

    void damagedOrMissingRecordReadsAsACleanPast_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("\x01\x02garbage");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("a list") << QByteArray("[1,2]");
        QTest::newRow("wrong types") << QByteArray(R"({"running":"yes","crashedStarts":"many"})");
        // This is valid JSON with running true, yet it must read as not running, so the 8192
        // padding bytes alone must get the content rejected.
        QTest::newRow("too large") << QByteArray(R"({"running":true,"pad":")") + QByteArray(8192, 'x') + "\"}";
    }
    void damagedOrMissingRecordReadsAsACleanPast()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("record.json"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
        out.close();
        const Record record = read(file);
        QVERIFY(!record.running);
        QCOMPARE(record.crashedStarts, 0);
        // Even a record read from a damaged file must not push the next normal start into safe
        // mode.
        QVERIFY(!needsSafeMode(afterStart(record, QDateTime::currentDateTimeUtc(), false)));
        QVERIFY(!read(folder.filePath(QStringLiteral("absent.json"))).running);
    }

    void recordSurvivesARoundTrip()
    {
        QTemporaryDir folder;
        // The "sub" folder does not exist, so write has to create it.
        const QString file = folder.filePath(QStringLiteral("sub/record.json"));
        Record record;
        record.running = true;
        record.settled = true;
        record.safeMode = true;
        record.crashedStarts = 2;
        // Milliseconds are included so the comparison also proves sub-second precision is kept.
        record.startedAt = QDateTime::fromString(QStringLiteral("2026-03-04T05:06:07.089Z"), Qt::ISODateWithMs);
        QVERIFY(write(file, record));
        const Record back = read(file);
        QCOMPARE(back.running, true);
        QCOMPARE(back.settled, true);
        QCOMPARE(back.safeMode, true);
        QCOMPARE(back.crashedStarts, 2);
        QCOMPARE(back.startedAt, record.startedAt);
    }
};

KH_TEST_MAIN(TestStartRecord)
#include "tst_startrecord.moc"
