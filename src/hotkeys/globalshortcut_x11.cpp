// Hot keys on X11: the combination is grabbed on the root window, once for
// each state of Num Lock and Caps Lock, and its key presses arrive as xcb
// events on Qt's own connection.
#include "hotkeys/globalshortcut_p.h"
#include "hotkeys/x11display.h"

#include <QGuiApplication>

#include <X11/XF86keysym.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace HotKeyBackend
{
namespace
{

// Lock keys change the state of every press; the grab must not depend on them.
constexpr quint16 CapsLockMask = XCB_MOD_MASK_LOCK;
// The code takes Num Lock to be Mod2.
constexpr quint16 NumLockMask = XCB_MOD_MASK_2;
// Each grab is made once for every entry here. Ctrl+W, for example, is grabbed with Control,
// Control|Lock, Control|Mod2 and Control|Lock|Mod2.
constexpr quint16 LockVariants[] = {0, CapsLockMask, NumLockMask, CapsLockMask | NumLockMask};
// These are exactly the bits nativeModifiers produces. pressedKey masks a press's state down to
// them, so lock bits drop out and the result equals the registered modifiers.
constexpr quint16 ModifierBits = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

struct KeySym {
    int qtKey;
    unsigned long keysym;
};

// These are keys with no Latin-1 character. Backtab shares XK_Tab with Tab.
constexpr KeySym SpecialKeys[] = {
    {Qt::Key_Escape, XK_Escape},
    {Qt::Key_Tab, XK_Tab},
    {Qt::Key_Backtab, XK_Tab},
    {Qt::Key_Backspace, XK_BackSpace},
    {Qt::Key_Return, XK_Return},
    {Qt::Key_Enter, XK_KP_Enter},
    {Qt::Key_Insert, XK_Insert},
    {Qt::Key_Delete, XK_Delete},
    {Qt::Key_Pause, XK_Pause},
    {Qt::Key_Print, XK_Print},
    {Qt::Key_Clear, XK_Clear},
    {Qt::Key_Home, XK_Home},
    {Qt::Key_End, XK_End},
    {Qt::Key_Left, XK_Left},
    {Qt::Key_Up, XK_Up},
    {Qt::Key_Right, XK_Right},
    {Qt::Key_Down, XK_Down},
    {Qt::Key_PageUp, XK_Prior},
    {Qt::Key_PageDown, XK_Next},
    {Qt::Key_VolumeDown, XF86XK_AudioLowerVolume},
    {Qt::Key_VolumeMute, XF86XK_AudioMute},
    {Qt::Key_VolumeUp, XF86XK_AudioRaiseVolume},
    {Qt::Key_MediaPlay, XF86XK_AudioPlay},
    {Qt::Key_MediaStop, XF86XK_AudioStop},
    {Qt::Key_MediaPrevious, XF86XK_AudioPrev},
    {Qt::Key_MediaNext, XF86XK_AudioNext},
};

// The lookup order is this table first, then the function keys, then Latin-1. Anything else gives
// NoSymbol.
unsigned long keysymFor(Qt::Key key)
{
    for (const KeySym &entry : SpecialKeys) {
        if (entry.qtKey == key)
            return entry.keysym;
    }
    // Both ranges are contiguous, so Qt::Key_F5 gives XK_F1 + 4, which is XK_F5.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return XK_F1 + (key - Qt::Key_F1);
    // Latin-1 characters are their own keysyms.
    if (key >= 0x20 && key <= 0xff)
        return unsigned(key);
    // With NoSymbol, nativeKeycode returns 0, which setShortcut treats as no key.
    return NoSymbol;
}

xcb_window_t rootWindow()
{
    Display *display = X11Display::display();
    // With no display this yields XCB_NONE.
    return display ? xcb_window_t(DefaultRootWindow(display)) : XCB_NONE;
}

void ungrab(xcb_connection_t *connection, quint32 keycode, quint32 modifiers)
{
    // The requests are not flushed here; each caller flushes after ungrab.
    for (quint16 variant : LockVariants)
        xcb_ungrab_key(connection, xcb_keycode_t(keycode), rootWindow(), quint16(modifiers | variant));
}

} // namespace

bool available()
{
    // Both statics are set once per process, and told keeps the warning to a single log line.
    static const bool x11 = X11Display::display() && X11Display::connection();
    static bool told = false;
    if (!x11 && !told) {
        told = true;
        qWarning("Global hot keys are off: the %s session offers no system-wide key grabs.",
                 qPrintable(QGuiApplication::platformName()));
    }
    return x11;
}

quint32 nativeKeycode(Qt::Key key)
{
    const unsigned long keysym = keysymFor(key);
    if (keysym == NoSymbol)
        return 0;
    // XKeysymToKeycode gives 0 for a keysym the current keymap lacks, and setShortcut then refuses
    // the key.
    return XKeysymToKeycode(X11Display::display(), keysym);
}

quint32 nativeModifiers(Qt::KeyboardModifiers modifiers)
{
    quint32 mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    // Alt is taken as Mod1 and Meta as Mod4, matching ModifierBits.
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

bool registerKey(quint32 nativeKey, quint32 nativeMods)
{
    xcb_connection_t *connection = X11Display::connection();
    // All four grab requests are sent before any is checked, so the checks wait on requests that
    // are already under way.
    xcb_void_cookie_t cookies[std::size(LockVariants)];
    for (std::size_t i = 0; i < std::size(LockVariants); ++i) {
        // Both grab modes are asynchronous, so the keyboard and pointer keep working while a hot
        // key is pressed.
        cookies[i] = xcb_grab_key_checked(connection, 1, rootWindow(), quint16(nativeMods | LockVariants[i]),
                                          xcb_keycode_t(nativeKey), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    }
    // Checked requests answer their errors here, not in Qt's event queue.
    bool granted = true;
    for (xcb_void_cookie_t cookie : cookies) {
        // xcb_request_check waits for the request's outcome, and any error it returns must be
        // freed by the caller.
        if (xcb_generic_error_t *error = xcb_request_check(connection, cookie)) {
            granted = false;
            std::free(error);
        }
    }
    // One refused variant fails the whole grab, and all four variants are released.
    if (!granted) {
        // Only what is ours is released: X never let us grab the others.
        ungrab(connection, nativeKey, nativeMods);
        xcb_flush(connection);
    }
    return granted;
}

bool unregisterKey(quint32 nativeKey, quint32 nativeMods)
{
    xcb_connection_t *connection = X11Display::connection();
    // Without a connection nothing is released, and the call reports false.
    if (!connection)
        return false;
    ungrab(connection, nativeKey, nativeMods);
    xcb_flush(connection);
    // The ungrab requests are unchecked, so this is true whatever the server does with them.
    return true;
}

bool pressedKey(const QByteArray &eventType, void *message, quint32 *nativeKey, quint32 *nativeMods)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    // The top bit only marks events sent by other clients, so masking it accepts those key presses
    // as well.
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    auto *press = reinterpret_cast<xcb_key_press_event_t *>(event);
    *nativeKey = press->detail;
    *nativeMods = press->state & ModifierBits;
    // Any key press passes; the filter's table lookup then picks out the combinations that some
    // object holds.
    return true;
}

} // namespace HotKeyBackend
