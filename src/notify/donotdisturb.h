#pragma once

#include <QDateTime>
#include <QMenu>

#include <functional>

class QAction;

// "Do not disturb": while it is on, a new message shows no pop-up and plays
// no sound, but the tray icon still turns unread and the page gets every
// event as usual. The user turns it on for an hour or until the next
// morning; it is also on by itself while any window of the client is full
// screen (a presentation, a video). The end time is a setting, so it holds
// across a restart and every reader sees the same state.
class DoNotDisturb
{
public:
    enum class Mode { Off, ForOneHour, UntilTomorrow };
    using Clock = std::function<QDateTime()>;

    // The hour of the next day at which "until tomorrow" ends.
    static constexpr int MorningHour = 8;

    explicit DoNotDisturb(Clock clock = &QDateTime::currentDateTime);

    // When a mode chosen at `now` ends; invalid for Off.
    static QDateTime endOf(Mode mode, const QDateTime &now);

    void set(Mode mode);
    // The end of the timed mode that runs now; invalid when none runs.
    QDateTime until() const;
    bool isScheduled() const { return until().isValid(); }
    // Scheduled, or some window of the client is full screen.
    bool isOn() const;

    static bool anyWindowFullScreen();

    // The user's words for a mode ("For 1 Hour") and for a timed mode that
    // runs ("On until …"), in the tray menu and the preferences alike.
    static QString modeText(Mode mode);
    static QString untilText(const QDateTime &until);

private:
    Clock m_clock;
};

// The tray menu's "Do Not Disturb" entries: the state, "For 1 Hour",
// "Until Tomorrow" and "Off".
class DoNotDisturbMenu : public QMenu
{
    Q_OBJECT

public:
    explicit DoNotDisturbMenu(QWidget *parent = nullptr, DoNotDisturb::Clock clock = &QDateTime::currentDateTime);

    QAction *stateAction() const { return m_state; }
    QAction *modeAction(DoNotDisturb::Mode mode) const;

public slots:
    // Shows the current state; called each time the menu opens.
    void refresh();

private:
    void choose(DoNotDisturb::Mode mode);

    DoNotDisturb m_switch;
    QAction *m_state = nullptr;
    QAction *m_forOneHour = nullptr;
    QAction *m_untilTomorrow = nullptr;
    QAction *m_off = nullptr;
};
