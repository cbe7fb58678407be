// The table of held combinations, over a stand-in for the system's hot-key
// service: here the system can be made to refuse letting a combination go.
#include "hotkeys/globalshortcut.h"
#include "hotkeys/globalshortcut_p.h"

#include <QAbstractEventDispatcher>
#include <QSignalSpy>
#include <QtTest>

namespace
{

constexpr char PressEventType[] = "kh-test-hotkey";

struct Press {
    quint32 key;
    quint32 mods;
};

// What the stand-in system does with the next release request.
bool systemReleases = true;

} // namespace

namespace HotKeyBackend
{

bool available()
{
    return true;
}

quint32 nativeKeycode(Qt::Key key)
{
    return quint32(key);
}

quint32 nativeModifiers(Qt::KeyboardModifiers modifiers)
{
    return quint32(modifiers) >> 25;
}

bool registerKey(quint32, quint32)
{
    return true;
}

bool unregisterKey(quint32, quint32)
{
    return systemReleases;
}

bool pressedKey(const QByteArray &eventType, void *message, quint32 *nativeKey, quint32 *nativeMods)
{
    if (eventType != PressEventType)
        return false;
    const auto *press = static_cast<const Press *>(message);
    *nativeKey = press->key;
    *nativeMods = press->mods;
    return true;
}

} // namespace HotKeyBackend

class TestHotKeyTable : public QObject
{
    Q_OBJECT

    // The system's report of Ctrl+Alt and a letter.
    static void press(char letter)
    {
        Press event{HotKeyBackend::nativeKeycode(Qt::Key(letter)),
                    HotKeyBackend::nativeModifiers(Qt::ControlModifier | Qt::AltModifier)};
        QAbstractEventDispatcher::instance()->filterNativeEvent(PressEventType, &event, nullptr);
    }

private slots:
    void init() { systemReleases = true; }

    // A press of the combination after its holder is gone reaches nobody,
    // and the combination can be taken again, although the system said no
    // when it was released.
    void refusedReleaseStillForgetsTheHolder()
    {
        const QKeySequence combination(QStringLiteral("Ctrl+Alt+Q"));
        GlobalShortcut witness; // keeps the press filter installed throughout
        QVERIFY(witness.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+W"))));

        auto *holder = new GlobalShortcut;
        QVERIFY(holder->setShortcut(combination));
        systemReleases = false;
        QVERIFY(!holder->unsetShortcut());
        QVERIFY(!holder->isRegistered());
        delete holder;
        systemReleases = true;

        press('q'); // the freed object must not be touched

        GlobalShortcut successor;
        QVERIFY(successor.setShortcut(combination));
        QSignalSpy activated(&successor, &GlobalShortcut::activated);
        press('q');
        QCOMPARE(activated.count(), 1);
    }

    // The same through the destructor, which releases on its own.
    void refusedReleaseInTheDestructor()
    {
        const QKeySequence combination(QStringLiteral("Ctrl+Alt+C"));
        GlobalShortcut witness;
        QVERIFY(witness.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+W"))));
        {
            GlobalShortcut holder;
            QVERIFY(holder.setShortcut(combination));
            systemReleases = false;
        }
        systemReleases = true;
        press('c');
        GlobalShortcut successor;
        QVERIFY(successor.setShortcut(combination));
    }
};

QTEST_GUILESS_MAIN(TestHotKeyTable)
#include "tst_hotkeytable.moc"
