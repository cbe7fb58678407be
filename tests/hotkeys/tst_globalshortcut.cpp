/*
 * Registers system-wide hot keys with GlobalShortcut on the X server the test runs on, then
 * presses them with xdotool so the key events reach the server as keyboard input would, and
 * watches which object's activated signal fires. Conflicts are tested two ways: between two
 * GlobalShortcut objects in this process, and against OtherProgram, a second display connection
 * that grabs a combination first. Each test uses its own letters. The whole class is skipped when
 * no display can be found.
 */
#include "hotkeys/globalshortcut.h"
#include "hotkeys/x11display.h"

#include <QProcess>
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace
{

// Presses keys through the X server, as the user's keyboard would.
bool press(const QString &keys)
{
    // Returns false if xdotool cannot start, runs longer than five seconds or exits non-zero;
    // callers wrap it in QVERIFY, so a missing tool fails the test at once instead of waiting for
    // a press that never comes.
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
    return tool.waitForFinished(5000) && tool.exitCode() == 0;
}

// Another program's connection to the display, holding a key combination.
class OtherProgram
{
public:
    // Opens the display named by the DISPLAY environment variable; the pointer is null if that
    // fails, which the destructor checks for.
    OtherProgram() : m_display(XOpenDisplay(nullptr)) {}
    ~OtherProgram()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool grab(KeySym keysym, unsigned modifiers)
    {
        // Grabs exactly Control plus Mod1 on the root window, the same combination GlobalShortcut
        // later asks for, so the server refuses that second grab.
        XGrabKey(m_display, XKeysymToKeycode(m_display, keysym), modifiers, DefaultRootWindow(m_display), True,
                 GrabModeAsync, GrabModeAsync);
        // XSync waits until the server has processed the grab, so it is in place before the
        // GlobalShortcut request is made on the other connection.
        XSync(m_display, False);
        return true;
    }

private:
    Display *m_display;
};

} // namespace

// System-wide hot keys on the X server the test runs on: keys are pressed
// with xdotool, so they arrive like the user's.
class TestGlobalShortcut : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!X11Display::display())
            QSKIP("needs an X11 display");
        // QSignalSpy keeps signal arguments as QVariant, so GlobalShortcut * must be a registered
        // meta type before a spy can record it and value<>() can read it back.
        qRegisterMetaType<GlobalShortcut *>();
    }

    void pressActivatesTheHolder()
    {
        GlobalShortcut shortcut;
        QVERIFY(shortcut.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+Q"))));
        QVERIFY(shortcut.isRegistered());
        // The key is kept lower-cased: "Q" and "q" are one combination.
        QCOMPARE(shortcut.shortcut(), QKeySequence(int(Qt::CTRL | Qt::ALT) | 'q'));
        QSignalSpy activated(&shortcut, &GlobalShortcut::activated);
        QVERIFY(press(QStringLiteral("ctrl+alt+q")));
        QVERIFY(activated.wait(5000));
        QCOMPARE(activated.at(0).at(0).value<GlobalShortcut *>(), &shortcut);
    }

    // Caps Lock and Num Lock do not change which combination was pressed.
    void lockKeysDoNotMatter_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::newRow("caps lock") << "Caps_Lock";
        QTest::newRow("num lock") << "Num_Lock";
    }

    void lockKeysDoNotMatter()
    {
        QFETCH(QString, lock);
        GlobalShortcut shortcut;
        QVERIFY(shortcut.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+J"))));
        QSignalSpy activated(&shortcut, &GlobalShortcut::activated);
        // Toggling the lock key on changes the modifier state the server reports with the next
        // press.
        QVERIFY(press(lock));
        // The results are kept in variables rather than verified at once, because a failing
        // QVERIFY returns from the test and would skip the second lock press, leaving the lock on
        // for the tests that follow.
        const bool pressed = press(QStringLiteral("ctrl+alt+j"));
        const bool received = activated.wait(5000);
        QVERIFY(press(lock)); // back as it was
        QVERIFY(pressed);
        QVERIFY(received);
    }

    void secondAskerFailsFirstKeepsWorking_data()
    {
        QTest::addColumn<QString>("second");
        QTest::newRow("same text") << "Ctrl+Alt+W";
        QTest::newRow("other letter case") << "Ctrl+Alt+w";
    }

    // Both rows must fail: the second text differs from the first only in letter case, and because
    // the key is stored lower-cased it names the combination already held.
    void secondAskerFailsFirstKeepsWorking()
    {
        QFETCH(QString, second);
        GlobalShortcut first;
        GlobalShortcut other;
        QVERIFY(first.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+W"))));
        QVERIFY(!other.setShortcut(QKeySequence(second)));
        QVERIFY(!other.isRegistered());
        QSignalSpy firstActivated(&first, &GlobalShortcut::activated);
        QSignalSpy otherActivated(&other, &GlobalShortcut::activated);
        QVERIFY(press(QStringLiteral("ctrl+alt+w")));
        QVERIFY(firstActivated.wait(5000));
        QCOMPARE(otherActivated.count(), 0);
        // A failed object holds nothing, so releasing it frees nothing.
        QVERIFY(!other.unsetShortcut());
        QVERIFY(first.isRegistered());
    }

    void disabledEmitsNothing()
    {
        GlobalShortcut disabled;
        GlobalShortcut witness;
        QVERIFY(disabled.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+O"))));
        QVERIFY(witness.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+P"))));
        // setDisabled only silences the signal; the grab stays with the server, as the third
        // object's failed registration below shows.
        disabled.setDisabled();
        QVERIFY(!disabled.isEnabled());
        QSignalSpy disabledActivated(&disabled, &GlobalShortcut::activated);
        QSignalSpy witnessActivated(&witness, &GlobalShortcut::activated);
        // The X server delivers the presses in order: once the second is
        // here, the first has been handled.
        QVERIFY(press(QStringLiteral("ctrl+alt+o")));
        QVERIFY(press(QStringLiteral("ctrl+alt+p")));
        QVERIFY(witnessActivated.wait(5000));
        QCOMPARE(disabledActivated.count(), 0);
        // Disabled, it still holds the combination.
        GlobalShortcut third;
        QVERIFY(!third.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+O"))));

        // Re-enabling needs no new registration: the next press reaches the same object again.
        disabled.setEnabled(true);
        QVERIFY(press(QStringLiteral("ctrl+alt+o")));
        QVERIFY(disabledActivated.wait(5000));
    }

    void destroyingOneLeavesTheOtherWorking()
    {
        GlobalShortcut kept;
        QVERIFY(kept.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+K"))));
        {
            GlobalShortcut gone;
            // The destructor runs at the closing brace and must release Ctrl+Alt+L; the
            // successor's registration succeeds only if it did.
            QVERIFY(gone.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+L"))));
        }
        // The destroyed object's combination is free again.
        GlobalShortcut successor;
        QVERIFY(successor.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+L"))));
        QSignalSpy keptActivated(&kept, &GlobalShortcut::activated);
        QSignalSpy successorActivated(&successor, &GlobalShortcut::activated);
        QVERIFY(press(QStringLiteral("ctrl+alt+k")));
        QVERIFY(keptActivated.wait(5000));
        QVERIFY(press(QStringLiteral("ctrl+alt+l")));
        QVERIFY(successorActivated.wait(5000));
    }

    void newCombinationReleasesTheOld()
    {
        GlobalShortcut shortcut;
        QVERIFY(shortcut.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+M"))));
        // Switching to N must let go of M, which the other object taking M proves; afterwards one
        // unset succeeds and a second finds nothing to release.
        QVERIFY(shortcut.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+N"))));
        GlobalShortcut other;
        QVERIFY(other.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+M"))));
        QVERIFY(shortcut.unsetShortcut());
        QVERIFY(!shortcut.unsetShortcut());
    }

    void combinationHeldByAnotherProgram()
    {
        OtherProgram holder;
        // The keysym is the lower-case y while the text below says Y; the conflict is still found
        // because GlobalShortcut keeps the key lower-cased, as pressActivatesTheHolder checks.
        QVERIFY(holder.grab(XK_y, ControlMask | Mod1Mask));
        GlobalShortcut shortcut;
        QVERIFY(!shortcut.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+Y"))));
        QVERIFY(!shortcut.isRegistered());
        // Still usable for a free combination afterwards.
        QVERIFY(shortcut.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+U"))));
        QSignalSpy activated(&shortcut, &GlobalShortcut::activated);
        QVERIFY(press(QStringLiteral("ctrl+alt+u")));
        QVERIFY(activated.wait(5000));
    }

    void keysWithoutAKeyFail()
    {
        GlobalShortcut shortcut;
        // An empty sequence has no key at all; the next one has Control and a character the test
        // expects no keyboard key to produce, and both failures leave the object unregistered.
        QVERIFY(!shortcut.setShortcut(QKeySequence()));
        QVERIFY(!shortcut.setShortcut(QKeySequence(int(Qt::ControlModifier) | 0x20ac)));
        QVERIFY(!shortcut.isRegistered());
    }
};

QTEST_MAIN(TestGlobalShortcut)
#include "tst_globalshortcut.moc"
