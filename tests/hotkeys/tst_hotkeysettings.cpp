#include "hotkeys/globalshortcut.h"
#include "hotkeys/x11display.h"
#include "quickaction/tasklistsidebar.h"
#include "settings/settings.h"
#include "testenvironment.h"

#include <QProcess>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace
{

bool press(const QString &keys)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
    return tool.waitForFinished(5000) && tool.exitCode() == 0;
}

// Whether nobody holds the combination now: a probe takes it and lets go.
bool isFree(const QString &sequence)
{
    GlobalShortcut probe;
    return probe.setShortcut(QKeySequence(sequence));
}

} // namespace

// The application's hot keys follow their settings at once: switched on,
// off, or to another combination, without a restart.
class TestHotKeySettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!X11Display::display())
            QSKIP("needs an X11 display");
    }

    // Declared first: the quick-action hot key does not exist yet.
    void combinationFreedLaterStillWorks()
    {
        Display *other = XOpenDisplay(nullptr);
        QVERIFY(other);
        XGrabKey(other, XKeysymToKeycode(other, XK_c), ControlMask | Mod1Mask, DefaultRootWindow(other), True,
                 GrabModeAsync, GrabModeAsync);
        XSync(other, False);
        writeSetting(Keys::EnableQuickAction, true);
        khApp->loadQuickAction(); // taken: without effect, and no crash
        XCloseDisplay(other);

        khApp->loadQuickAction(); // as after toggling the menu switch
        TasklistSideBar *window = khApp->tasklistSideBar();
        QVERIFY(window->isHidden());
        QVERIFY(press(QStringLiteral("ctrl+alt+c")));
        QTRY_VERIFY(window->isVisible());
        QVERIFY(press(QStringLiteral("ctrl+alt+c")));
        QTRY_VERIFY(window->isHidden());
    }

    void quickActionKeyFollowsItsSettings()
    {
        writeSetting(Keys::EnableQuickAction, true);
        writeSetting(Keys::QuickActionShortcut, QStringLiteral("Ctrl+Alt+V"));
        khApp->loadQuickAction();
        QVERIFY(isFree(QStringLiteral("Ctrl+Alt+C"))); // the old combination is let go
        TasklistSideBar *window = khApp->tasklistSideBar();
        window->hide();
        QVERIFY(press(QStringLiteral("ctrl+alt+v")));
        QTRY_VERIFY(window->isVisible());

        // Switched off, the key does nothing; the presses arrive in order,
        // so once the witness has its press, the first one was handled.
        window->hide();
        writeSetting(Keys::EnableQuickAction, false);
        khApp->loadQuickAction();
        GlobalShortcut witness;
        QVERIFY(witness.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+B"))));
        QSignalSpy witnessed(&witness, &GlobalShortcut::activated);
        QVERIFY(press(QStringLiteral("ctrl+alt+v")));
        QVERIFY(press(QStringLiteral("ctrl+alt+b")));
        QVERIFY(witnessed.wait(5000));
        QVERIFY(window->isHidden());

        // And on again.
        writeSetting(Keys::EnableQuickAction, true);
        khApp->loadQuickAction();
        QVERIFY(press(QStringLiteral("ctrl+alt+v")));
        QTRY_VERIFY(window->isVisible());
        window->hide();
    }

    // The delayed start-up step leaves the quick-action key to its own later
    // step; the preferences' reload applies it too.
    void loadSettingsModes()
    {
        writeSetting(Keys::EnableQuickAction, true);
        writeSetting(Keys::QuickActionShortcut, QStringLiteral("Ctrl+Alt+G"));
        writeSetting(Keys::EnableScreenShortcut, true);
        writeSetting(Keys::ScreenCaptureShortcut, QStringLiteral("Ctrl+Alt+H"));
        khApp->loadSettings(1);
        QVERIFY(isFree(QStringLiteral("Ctrl+Alt+G")));
        QVERIFY(!isFree(QStringLiteral("Ctrl+Alt+H")));
        QVERIFY(!isFree(QStringLiteral("Ctrl+Alt+Q"))); // show and hide the window, on by default
        khApp->loadSettings(0);
        QVERIFY(!isFree(QStringLiteral("Ctrl+Alt+G")));
    }
};

KH_WEBAPP_MAIN(TestHotKeySettings, false)
#include "tst_hotkeysettings.moc"
