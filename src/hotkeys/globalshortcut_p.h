#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QtGlobal>

class GlobalShortcut;

// The state of one hot key: its Qt combination and how the platform knows it.
class GlobalShortcutPrivate
{
public:
    explicit GlobalShortcutPrivate(GlobalShortcut *owner);
    ~GlobalShortcutPrivate();

    GlobalShortcut *owner;
    bool enabled = true;
    Qt::Key key = Qt::Key(0);
    Qt::KeyboardModifiers mods;
    quint32 nativeKey = 0;
    quint32 nativeMods = 0;
    bool registered = false;
};

// The one piece each platform provides: translating a combination, asking the
// system for it, and recognising its presses among the native events.
namespace HotKeyBackend
{

// False where the session offers no global hot keys; says so in the log once.
bool available();
quint32 nativeKeycode(Qt::Key key);
quint32 nativeModifiers(Qt::KeyboardModifiers modifiers);
bool registerKey(quint32 nativeKey, quint32 nativeMods);
bool unregisterKey(quint32 nativeKey, quint32 nativeMods);
// Whether a native event is the press of a registered hot key, and which.
bool pressedKey(const QByteArray &eventType, void *message, quint32 *nativeKey, quint32 *nativeMods);

} // namespace HotKeyBackend
