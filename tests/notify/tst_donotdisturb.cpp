/*
 * Checks the do-not-disturb switch against a clock the test moves by hand. It covers the end each
 * mode computes, and that the end is kept in the DoNotDisturbUntil setting so any newly built
 * reader agrees. It also covers how hand-edited or broken stored values are read, that a
 * full-screen window turns quiet on without a schedule, and the menu that switches it. Every
 * DoNotDisturb and menu here is built with clock(), which reads m_now, so a test sets m_now before
 * building and moves it to cross an end. cleanup clears the stored end after each test.
 */
#include "notify/donotdisturb.h"
#include "settings/settings.h"
#include "testenvironment.h"

#include <QWidget>

// Lets Mode be used as a QTest column type, which addColumn and QFETCH need.
Q_DECLARE_METATYPE(DoNotDisturb::Mode)

namespace
{

QDateTime at(const char *localTime)
{
    // The strings carry no zone, so the result is a local time.
    return QDateTime::fromString(QLatin1String(localTime), Qt::ISODate);
}

} // namespace

class TestDoNotDisturb : public QObject
{
    Q_OBJECT

private:
    // The time every clock() lambda reports; tests move it forward to cross an end.
    QDateTime m_now;
    DoNotDisturb::Clock clock()
    {
        // Captures this rather than the value, so a later change of m_now is seen by objects
        // already built.
        return [this] { return m_now; };
    }

private slots:
    // An empty stored end reads as off (see storedValues), so the next test starts with quiet off.
    void cleanup() { writeSetting(Keys::DoNotDisturbUntil, QString()); }

    void endOf_data()
    {
        QTest::addColumn<DoNotDisturb::Mode>("mode");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("end");
        using Mode = DoNotDisturb::Mode;
        QTest::newRow("an hour") << Mode::ForOneHour << at("2026-03-02T10:15:30") << at("2026-03-02T11:15:30");
        // Crosses a year: 23:30 plus 3600 seconds is 00:30 on the next date.
        QTest::newRow("an hour past midnight")
            << Mode::ForOneHour << at("2026-12-31T23:30:00") << at("2027-01-01T00:30:00");
        QTest::newRow("tomorrow, evening")
            << Mode::UntilTomorrow << at("2026-03-02T22:00:00") << at("2026-03-03T08:00:00");
        // Tomorrow means the next calendar date: at 00:10 on the 3rd the end is 08:00 on the 4th,
        // not later that same morning.
        QTest::newRow("tomorrow, just after midnight")
            << Mode::UntilTomorrow << at("2026-03-03T00:10:00") << at("2026-03-04T08:00:00");
        // 2026 is not a leap year, so the day after 28 February is 1 March.
        QTest::newRow("tomorrow, end of month")
            << Mode::UntilTomorrow << at("2026-02-28T09:00:00") << at("2026-03-01T08:00:00");
        // Off has no end, so the expected value is an invalid QDateTime.
        QTest::newRow("off") << Mode::Off << at("2026-03-02T10:00:00") << QDateTime();
    }
    void endOf()
    {
        QFETCH(DoNotDisturb::Mode, mode);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, end);
        QCOMPARE(DoNotDisturb::endOf(mode, now), end);
    }

    // The clock moves to just before the end, then to the end.
    void timedModesEndOnTime_data()
    {
        QTest::addColumn<DoNotDisturb::Mode>("mode");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::newRow("for 1 hour") << DoNotDisturb::Mode::ForOneHour << at("2026-03-02T10:00:00")
                                    << at("2026-03-02T11:00:00");
        QTest::newRow("until tomorrow") << DoNotDisturb::Mode::UntilTomorrow << at("2026-03-02T17:45:00")
                                        << at("2026-03-03T08:00:00");
    }
    void timedModesEndOnTime()
    {
        QFETCH(DoNotDisturb::Mode, mode);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        m_now = start;
        DoNotDisturb quiet(clock());
        QVERIFY(!quiet.isOn());
        quiet.set(mode);
        QVERIFY(quiet.isOn());
        QCOMPARE(quiet.until(), end);

        // Another reader of the setting, as the notification path is, agrees.
        m_now = end.addSecs(-1);
        // A fresh object can only know the end from the setting, so this shows the end was stored;
        // one second before it, quiet is still on.
        QVERIFY(DoNotDisturb(clock()).isOn());
        m_now = end;
        // At exactly the end it is off, and the first object no longer reports an end either.
        QVERIFY(!DoNotDisturb(clock()).isOn());
        QVERIFY(!quiet.until().isValid());
    }

    void offEndsAtOnce()
    {
        m_now = at("2026-03-02T10:00:00");
        DoNotDisturb quiet(clock());
        quiet.set(DoNotDisturb::Mode::UntilTomorrow);
        quiet.set(DoNotDisturb::Mode::Off);
        QVERIFY(!quiet.isOn());
        // Off clears the stored end to an empty string rather than leaving a time behind.
        QCOMPARE(readSetting(Keys::DoNotDisturbUntil).toString(), QString());
    }

    // What the store may hold after a hand edit, a crash or a wrong clock.
    void storedValues_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("on");
        QTest::newRow("in half an hour") << "2026-03-02T10:30:00Z" << true;
        QTest::newRow("a minute ago") << "2026-03-02T09:59:00Z" << false;
        // An end a whole year ahead is read as off, even though it lies in the future.
        QTest::newRow("next year") << "2027-03-02T10:30:00Z" << false;
        QTest::newRow("not a time") << "tomorrow" << false;
        QTest::newRow("empty") << "" << false;
    }
    void storedValues()
    {
        QFETCH(QString, stored);
        QFETCH(bool, on);
        // UTC to match the Z values: 10:30Z is half an hour ahead and 09:59Z a minute behind.
        m_now = QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);
        writeSetting(Keys::DoNotDisturbUntil, stored);
        QCOMPARE(DoNotDisturb(clock()).isOn(), on);
    }

    void onWhileAWindowIsFullScreen()
    {
        // Real time and no stored end, so only the window can turn quiet on.
        m_now = QDateTime::currentDateTime();
        DoNotDisturb quiet(clock());
        QWidget window;
        window.show();
        QVERIFY(!quiet.isOn());
        window.showFullScreen();
        QVERIFY(quiet.isOn());
        // Full screen turns quiet on without storing a schedule.
        QVERIFY(!quiet.isScheduled());
        window.showNormal();
        QVERIFY(!quiet.isOn());
        // A hidden window that was full screen no longer counts.
        window.showFullScreen();
        // Hidden while still in the full-screen state.
        window.hide();
        QVERIFY(!quiet.isOn());
    }

    void menuSwitches()
    {
        m_now = QDateTime::currentDateTime();
        DoNotDisturbMenu menu(nullptr, clock());
        QCOMPARE(menu.title(), QStringLiteral("Do Not Disturb"));
        // Off is disabled while quiet is not on.
        QVERIFY(!menu.modeAction(DoNotDisturb::Mode::Off)->isEnabled());
        QCOMPARE(menu.stateAction()->text(), QStringLiteral("Notifications are on"));

        menu.modeAction(DoNotDisturb::Mode::ForOneHour)->trigger();
        QVERIFY(DoNotDisturb(clock()).isOn());
        QVERIFY(menu.stateAction()->text().startsWith(QLatin1String("On until ")));
        QVERIFY(menu.modeAction(DoNotDisturb::Mode::Off)->isEnabled());

        // Time passes while the menu is closed; opening it shows the truth.
        m_now = m_now.addSecs(3600);
        // The menu refreshes its state text on aboutToShow; an hour later the end equals now,
        // which counts as off.
        emit menu.aboutToShow();
        QCOMPARE(menu.stateAction()->text(), QStringLiteral("Notifications are on"));

        menu.modeAction(DoNotDisturb::Mode::UntilTomorrow)->trigger();
        QVERIFY(DoNotDisturb(clock()).isOn());
        menu.modeAction(DoNotDisturb::Mode::Off)->trigger();
        QVERIFY(!DoNotDisturb(clock()).isOn());
        // Once switched off, the Off entry is disabled again.
        QVERIFY(!menu.modeAction(DoNotDisturb::Mode::Off)->isEnabled());
    }
};

KH_TEST_MAIN(TestDoNotDisturb)
#include "tst_donotdisturb.moc"
