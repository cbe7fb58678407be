/*
 * Tests WindowsHotKeys, the translation of a Qt key combination into the modifier flags,
 * virtual-key code and hot-key id the Windows hot-key service takes, without needing Windows: the
 * keyboard layout lookup is passed in as a function, and usLayout answers for letters and digits
 * as a US keyboard would. The last test checks that GlobalShortcut fails cleanly when the platform
 * is not X11.
 */
#include "hotkeys/globalshortcut.h"
#include "hotkeys/windowshotkeys.h"

#include <QGuiApplication>
#include <QtTest>

using WindowsHotKeys::Layout;

namespace
{

// VkKeyScanExW of a US keyboard for letters and digits, -1 for the rest.
qint16 usLayout(char16_t c, Layout)
{
    // Letters map to their upper-case ASCII code, which is also their virtual-key code: q gives
    // 'Q', 81.
    if (c >= u'a' && c <= u'z')
        return qint16(c - u'a' + 'A');
    // Upper-case letters need Shift, so shift state 1 goes into the high byte: W gives 0x100 | 87,
    // which is 0x157.
    if (c >= u'A' && c <= u'Z')
        return qint16(0x100 | c); // with Shift
    // Digits are their own codes: 7 gives 55.
    if (c >= u'0' && c <= u'9')
        return qint16(c);
    // -1 is the lookup's answer for a character no key produces.
    return -1;
}

} // namespace

// How a combination is told to the Windows hot-key service, tested without
// Windows: the layout lookup is played by a table.
class TestWindowsHotKeys : public QObject
{
    Q_OBJECT

private slots:
    // Each modifier is one bit, Alt 1, Control 2, Shift 4, Meta 8, combined by OR; the keypad
    // modifier has no flag and drops out.
    void modifierFlags_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<uint>("flags");
        QTest::newRow("none") << int(Qt::NoModifier) << 0u;
        QTest::newRow("alt") << int(Qt::AltModifier) << 1u;
        QTest::newRow("control") << int(Qt::ControlModifier) << 2u;
        QTest::newRow("shift") << int(Qt::ShiftModifier) << 4u;
        QTest::newRow("meta") << int(Qt::MetaModifier) << 8u;
        QTest::newRow("ctrl+alt") << int(Qt::ControlModifier | Qt::AltModifier) << 3u;
        QTest::newRow("all four") << int(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)
                                  << 15u;
        QTest::newRow("keypad ignored") << int(Qt::KeypadModifier | Qt::ShiftModifier) << 4u;
    }

    void modifierFlags()
    {
        QFETCH(int, modifiers);
        QFETCH(uint, flags);
        QCOMPARE(WindowsHotKeys::modifierFlags(Qt::KeyboardModifiers(modifiers)), flags);
    }

    // Named keys from Escape to media Next expect codes usLayout never returns, as it answers only
    // letters and digits, so those codes come from virtualKey itself; Backtab shares Tab's 9 and
    // Enter shares Return's 13.
    void virtualKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<uint>("virtualKey");
        QTest::newRow("escape") << int(Qt::Key_Escape) << 27u;
        QTest::newRow("tab") << int(Qt::Key_Tab) << 9u;
        QTest::newRow("backtab") << int(Qt::Key_Backtab) << 9u;
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << 8u;
        QTest::newRow("return") << int(Qt::Key_Return) << 13u;
        QTest::newRow("enter") << int(Qt::Key_Enter) << 13u;
        QTest::newRow("insert") << int(Qt::Key_Insert) << 45u;
        QTest::newRow("delete") << int(Qt::Key_Delete) << 46u;
        QTest::newRow("pause") << int(Qt::Key_Pause) << 19u;
        QTest::newRow("print") << int(Qt::Key_Print) << 42u;
        QTest::newRow("clear") << int(Qt::Key_Clear) << 12u;
        QTest::newRow("home") << int(Qt::Key_Home) << 36u;
        QTest::newRow("end") << int(Qt::Key_End) << 35u;
        QTest::newRow("left") << int(Qt::Key_Left) << 37u;
        QTest::newRow("up") << int(Qt::Key_Up) << 38u;
        QTest::newRow("right") << int(Qt::Key_Right) << 39u;
        QTest::newRow("down") << int(Qt::Key_Down) << 40u;
        QTest::newRow("page up") << int(Qt::Key_PageUp) << 33u;
        QTest::newRow("page down") << int(Qt::Key_PageDown) << 34u;
        QTest::newRow("F1") << int(Qt::Key_F1) << 112u;
        QTest::newRow("F12") << int(Qt::Key_F12) << 123u;
        QTest::newRow("F24") << int(Qt::Key_F24) << 135u;
        QTest::newRow("space") << int(Qt::Key_Space) << 32u;
        QTest::newRow("asterisk") << int(Qt::Key_Asterisk) << 106u;
        QTest::newRow("plus") << int(Qt::Key_Plus) << 107u;
        QTest::newRow("minus") << int(Qt::Key_Minus) << 109u;
        QTest::newRow("slash") << int(Qt::Key_Slash) << 111u;
        QTest::newRow("volume down") << int(Qt::Key_VolumeDown) << 174u;
        QTest::newRow("mute") << int(Qt::Key_VolumeMute) << 173u;
        QTest::newRow("volume up") << int(Qt::Key_VolumeUp) << 175u;
        QTest::newRow("play") << int(Qt::Key_MediaPlay) << 179u;
        QTest::newRow("stop") << int(Qt::Key_MediaStop) << 178u;
        QTest::newRow("previous") << int(Qt::Key_MediaPrevious) << 177u;
        QTest::newRow("next") << int(Qt::Key_MediaNext) << 176u;
        // Only q and 7 get their codes from the lookup; a character it answers -1 for yields 0.
        QTest::newRow("letter from the layout") << int('q') << 81u;
        QTest::newRow("digit from the layout") << int('7') << 55u;
        QTest::newRow("no key anywhere") << int(0x20ac) << 0u; // the euro sign
    }

    void virtualKeys()
    {
        QFETCH(int, key);
        QFETCH(uint, virtualKey);
        QCOMPARE(WindowsHotKeys::virtualKey(key, usLayout), virtualKey);
    }

    // The lookup records each layout it is asked about; the current layout answers -1 for every
    // character, so virtualKey must fall back to US English, where w gives 87, and ask in that
    // order.
    void usLayoutWhenTheCurrentHasNoKey()
    {
        QList<Layout> asked;
        const auto lookup = [&asked](char16_t c, Layout layout) -> qint16 {
            asked << layout;
            return layout == Layout::Current ? qint16(-1) : usLayout(c, layout);
        };
        QCOMPARE(WindowsHotKeys::virtualKey('w', lookup), 87u);
        QCOMPARE(asked, QList<Layout>({Layout::Current, Layout::UsEnglish}));
        // The 16-bit answer is kept as it is, shift state included.
        QCOMPARE(WindowsHotKeys::virtualKey('W', usLayout), 0x157u);
    }

    void ctrlAltQOnUsLayout()
    {
        const QKeySequence sequence(QStringLiteral("Ctrl+Alt+Q"));
        const int combination = sequence[0];
        // Masking the modifiers off leaves Key_Q, 0x51, which is lower-cased to q before the
        // lookup and gives 81; Control and Alt make flags 2 | 1 = 3.
        const int key = QChar(combination & ~int(Qt::KeyboardModifierMask)).toLower().unicode();
        const quint32 flags =
            WindowsHotKeys::modifierFlags(Qt::KeyboardModifiers(combination & Qt::KeyboardModifierMask));
        const quint32 virtualKey = WindowsHotKeys::virtualKey(key, usLayout);
        QCOMPARE(flags, 3u);
        QCOMPARE(virtualKey, 81u);
        // The id is the virtual key XOR the flags: 81 ^ 3 = 82.
        QCOMPARE(WindowsHotKeys::hotKeyId(virtualKey, flags), 81u ^ 3u);
    }

    // Without X11 (a Wayland session, or no display at all) there are no
    // global grabs: setting a hot key fails quietly and nothing crashes.
    void noGlobalGrabsWithoutX11()
    {
        // The test binary must run on a platform other than xcb, otherwise the registration below
        // could succeed.
        QVERIFY(QGuiApplication::platformName() != QLatin1String("xcb"));
        GlobalShortcut shortcut;
        QVERIFY(!shortcut.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+Q"))));
        QVERIFY(!shortcut.isRegistered());
        QVERIFY(!shortcut.unsetShortcut());
        // After the failure the object reports no combination, not the one it was asked for.
        QCOMPARE(shortcut.shortcut(), QKeySequence());
    }
};

QTEST_MAIN(TestWindowsHotKeys)
#include "tst_windowshotkeys.moc"
