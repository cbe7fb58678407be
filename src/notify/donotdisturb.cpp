/*
 * Keeps the do-not-disturb end time in a setting as UTC ISO text and works out the current state
 * from it against a clock that is passed in. set() turns a mode into an end time through endOf()
 * and writes it. until() reads the end back and drops any end that is already past or too far
 * ahead, and isOn() also counts full-screen windows. The menu holds its own DoNotDisturb, writes
 * through it when the user picks an entry and reads it again each time it opens, so it also shows
 * changes made elsewhere.
 */
#include "notify/donotdisturb.h"

#include "settings/settings.h"

#include <QApplication>
#include <QLocale>
#include <QWidget>

#include <algorithm>

namespace
{

// Stored in UTC so a change of time zone does not move the end.
QString storedText(const QDateTime &end)
{
    // Off gives an invalid end and so stores an empty string, which until() then reads as no
    // schedule.
    return end.isValid() ? end.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QDateTime storedEnd()
{
    QDateTime end = QDateTime::fromString(readSetting(Keys::DoNotDisturbUntil).toString(), Qt::ISODateWithMs);
    // Forces UTC, so text stored without an offset is not read back as local time.
    end.setTimeSpec(Qt::UTC);
    return end;
}

} // namespace

DoNotDisturb::DoNotDisturb(Clock clock) : m_clock(std::move(clock)) {}

QDateTime DoNotDisturb::endOf(Mode mode, const QDateTime &now)
{
    switch (mode) {
    case Mode::ForOneHour:
        // Keeps the time spec of now: set at 14:20, it ends at 15:20.
        return now.addSecs(60 * 60);
    case Mode::UntilTomorrow: {
        // Converted to local time first, so "tomorrow" is the user's next calendar day: 23:30 on
        // the 5th ends at 08:00 on the 6th, and 00:30 on the 6th ends at 08:00 on the 7th.
        const QDateTime local = now.toLocalTime();
        return QDateTime(local.date().addDays(1), QTime(MorningHour, 0), Qt::LocalTime);
    }
    case Mode::Off:
        break;
    }
    return QDateTime();
}

void DoNotDisturb::set(Mode mode)
{
    // The clock is the injected one, so a test can fix "now" and check the stored end.
    writeSetting(Keys::DoNotDisturbUntil, storedText(endOf(mode, m_clock())));
}

QDateTime DoNotDisturb::until() const
{
    const QDateTime end = storedEnd();
    // A past end is simply over; an end too far ahead (a clock that was
    // wrong when it was set) would silence the client for good.
    const QDateTime now = m_clock();
    // The longest real span is "until tomorrow" set just after midnight, about 32 hours, which
    // stays within the two-day limit.
    if (!end.isValid() || end <= now || end > now.addDays(2))
        return QDateTime();
    return end.toLocalTime();
}

bool DoNotDisturb::isOn() const
{
    return isScheduled() || anyWindowFullScreen();
}

bool DoNotDisturb::anyWindowFullScreen()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Only visible windows count, so a hidden window that is still flagged full screen does not
    // silence messages.
    return std::any_of(windows.cbegin(), windows.cend(),
                       [](const QWidget *window) { return window->isVisible() && window->isFullScreen(); });
}

QString DoNotDisturb::modeText(Mode mode)
{
    switch (mode) {
    case Mode::ForOneHour:
        return QCoreApplication::translate("DoNotDisturb", "For 1 Hour");
    case Mode::UntilTomorrow:
        return QCoreApplication::translate("DoNotDisturb", "Until Tomorrow");
    case Mode::Off:
        break;
    }
    // Off and any value the switch does not handle both fall through to "Off".
    return QCoreApplication::translate("DoNotDisturb", "Off");
}

QString DoNotDisturb::untilText(const QDateTime &until)
{
    return QCoreApplication::translate("DoNotDisturb", "On until %1")
        .arg(QLocale().toString(until, QLocale::ShortFormat));
}

DoNotDisturbMenu::DoNotDisturbMenu(QWidget *parent, DoNotDisturb::Clock clock)
    : QMenu(tr("Do Not Disturb"), parent), m_switch(std::move(clock))
{
    // A disabled entry used only as a label; refresh() sets its text.
    m_state = addAction(QString());
    m_state->setEnabled(false);
    addSeparator();
    using Mode = DoNotDisturb::Mode;
    m_forOneHour = addAction(DoNotDisturb::modeText(Mode::ForOneHour), this, [this] { choose(Mode::ForOneHour); });
    m_untilTomorrow =
        addAction(DoNotDisturb::modeText(Mode::UntilTomorrow), this, [this] { choose(Mode::UntilTomorrow); });
    m_off = addAction(DoNotDisturb::modeText(Mode::Off), this, [this] { choose(Mode::Off); });
    // Refreshed on each opening, because a timed mode can end, or be changed elsewhere, while the
    // menu is closed.
    connect(this, &QMenu::aboutToShow, this, &DoNotDisturbMenu::refresh);
    refresh();
}

QAction *DoNotDisturbMenu::modeAction(DoNotDisturb::Mode mode) const
{
    switch (mode) {
    case DoNotDisturb::Mode::ForOneHour:
        return m_forOneHour;
    case DoNotDisturb::Mode::UntilTomorrow:
        return m_untilTomorrow;
    case DoNotDisturb::Mode::Off:
        break;
    }
    return m_off;
}

void DoNotDisturbMenu::choose(DoNotDisturb::Mode mode)
{
    m_switch.set(mode);
    refresh();
}

void DoNotDisturbMenu::refresh()
{
    const QDateTime until = m_switch.until();
    if (until.isValid()) {
        m_state->setText(DoNotDisturb::untilText(until));
    } else if (DoNotDisturb::anyWindowFullScreen()) {
        m_state->setText(tr("On while full screen"));
    } else {
        m_state->setText(tr("Notifications are on"));
    }
    // "Off" is enabled only while a timed mode runs; the full-screen state cannot be switched off
    // here.
    m_off->setEnabled(until.isValid());
}
