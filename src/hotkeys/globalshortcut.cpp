/*
 * Maps Qt key sequences to platform hot keys and routes their presses back. A process-wide table
 * maps each native (key, modifiers) pair to the one GlobalShortcut holding it. A single native
 * event filter lives while at least one private part exists. The filter asks HotKeyBackend whether
 * an event is a hot-key press, looks up the pair and emits activated on an enabled holder.
 * setShortcut releases the old combination, then normalises, translates and registers the new one
 * before entering it in the table; unsetShortcut, also run by the destructor, takes the entry out.
 */
#include "hotkeys/globalshortcut.h"

#include "hotkeys/globalshortcut_p.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QHash>
#include <QPair>

namespace
{

using NativeCombination = QPair<quint32, quint32>; // (key, modifiers)

// Process-wide: who holds which combination, and one filter for all of them.
QHash<NativeCombination, GlobalShortcut *> &shortcutTable()
{
    // A function-local static is built on first use, whatever the order in which translation units
    // start.
    static QHash<NativeCombination, GlobalShortcut *> table;
    return table;
}

// The filter's result pointer is long * in Qt 5 and qintptr * in Qt 6.
template <typename Method>
struct ResultOf;
template <typename Class, typename Result>
struct ResultOf<bool (Class::*)(const QByteArray &, void *, Result *)> {
    using type = Result;
};
using NativeResult = ResultOf<decltype(&QAbstractNativeEventFilter::nativeEventFilter)>::type;

class HotKeyFilter : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &eventType, void *message, NativeResult *) override
    {
        quint32 key = 0;
        quint32 mods = 0;
        if (!HotKeyBackend::pressedKey(eventType, message, &key, &mods))
            return false;
        // value() yields null for a pair that no object holds, so such presses are ignored.
        GlobalShortcut *shortcut = shortcutTable().value(qMakePair(key, mods));
        if (shortcut && shortcut->isEnabled())
            emit shortcut->activated(shortcut);
        // Other filters and Qt still see the event.
        return false;
    }
};

HotKeyFilter *hotKeyFilter = nullptr;
int livingShortcuts = 0;

constexpr Qt::KeyboardModifiers ModifierMask =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

GlobalShortcutPrivate::GlobalShortcutPrivate(GlobalShortcut *owner) : owner(owner)
{
    // The postfix increment compares the count before it rises, so only the first private part
    // creates the filter. The decrement in the destructor removes the filter with the last one.
    if (livingShortcuts++ == 0) {
        hotKeyFilter = new HotKeyFilter;
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->installNativeEventFilter(hotKeyFilter);
    }
}

GlobalShortcutPrivate::~GlobalShortcutPrivate()
{
    if (--livingShortcuts == 0) {
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->removeNativeEventFilter(hotKeyFilter);
        delete hotKeyFilter;
        hotKeyFilter = nullptr;
    }
}

GlobalShortcut::GlobalShortcut(QObject *parent) : QObject(parent), d(new GlobalShortcutPrivate(this)) {}

// This runs before d is destroyed, so the table entry goes while the private part is still alive.
GlobalShortcut::~GlobalShortcut()
{
    unsetShortcut();
}

QKeySequence GlobalShortcut::shortcut() const
{
    // A key of 0 means no combination is held.
    if (d->key == 0)
        return QKeySequence();
    return QKeySequence(int(d->key) | int(d->mods));
}

bool GlobalShortcut::setShortcut(const QKeySequence &sequence)
{
    unsetShortcut();
    // Only the first chord of a sequence is used. An empty sequence gives 0 and so no key.
    const int combination = sequence.isEmpty() ? 0 : sequence[0];
    d->mods = Qt::KeyboardModifiers(combination & int(ModifierMask));
    // Every modifier bit is stripped from the key, but mods keeps only the four in ModifierMask,
    // so the keypad flag is dropped from both.
    const int key = combination & ~int(Qt::KeyboardModifierMask);
    // "Ctrl+Alt+W" and "Ctrl+Alt+w" are one combination.
    d->key = Qt::Key(key <= 0xffff ? QChar(key).toLower().unicode() : key);
    if (!HotKeyBackend::available()) {
        d->key = Qt::Key(0);
        d->mods = Qt::NoModifier;
        return false;
    }
    d->nativeKey = HotKeyBackend::nativeKeycode(d->key);
    d->nativeMods = HotKeyBackend::nativeModifiers(d->mods);
    const NativeCombination pair(d->nativeKey, d->nativeMods);
    // Three cases fail here: a key of 0 cannot be translated, a table entry means another object
    // holds the pair, and a refused registerKey means the system said no. All three leave the
    // object without a combination.
    if (d->nativeKey == 0 || shortcutTable().contains(pair) || !HotKeyBackend::registerKey(pair.first, pair.second)) {
        d->registered = false;
        d->key = Qt::Key(0);
        d->mods = Qt::NoModifier;
        qWarning("The global hot key %s is not available (taken by another program or not a key).",
                 qPrintable(sequence.toString(QKeySequence::PortableText)));
        return false;
    }
    d->registered = true;
    shortcutTable().insert(pair, this);
    return true;
}

bool GlobalShortcut::unsetShortcut()
{
    if (!d->registered)
        return false;
    const NativeCombination pair(d->nativeKey, d->nativeMods);
    // Only the object that holds the entry may release it.
    if (shortcutTable().value(pair) != this)
        return false;
    // The entry goes whatever the system answers: this object may be on its
    // way out, and a later press must not reach it.
    const bool released = HotKeyBackend::unregisterKey(pair.first, pair.second);
    shortcutTable().remove(pair);
    d->registered = false;
    return released;
}

bool GlobalShortcut::isEnabled() const
{
    return d->enabled;
}

bool GlobalShortcut::isRegistered() const
{
    return d->registered;
}

// Disabling keeps the registration; the filter only skips emitting activated.
void GlobalShortcut::setEnabled(bool enabled)
{
    d->enabled = enabled;
}

void GlobalShortcut::setDisabled(bool disabled)
{
    d->enabled = !disabled;
}
