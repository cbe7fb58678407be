// Hot keys on Windows: RegisterHotKey without a window posts WM_HOTKEY to the
// GUI thread, whose native events carry the key and modifiers back.
#include "hotkeys/globalshortcut_p.h"
#include "hotkeys/windowshotkeys.h"

#include <windows.h>

namespace HotKeyBackend
{
namespace
{

// The US English layout: language 1033 for both the input language and the device.
const HKL UsEnglishLayout = HKL(ULONG_PTR(0x04090409));

qint16 scanKey(char16_t character, WindowsHotKeys::Layout layout)
{
    const HKL keyboard = layout == WindowsHotKeys::Layout::Current ? GetKeyboardLayout(0) : UsEnglishLayout;
    return VkKeyScanExW(wchar_t(character), keyboard);
}

} // namespace

bool available()
{
    return true;
}

quint32 nativeKeycode(Qt::Key key)
{
    return WindowsHotKeys::virtualKey(key, scanKey);
}

quint32 nativeModifiers(Qt::KeyboardModifiers modifiers)
{
    return WindowsHotKeys::modifierFlags(modifiers);
}

bool registerKey(quint32 nativeKey, quint32 nativeMods)
{
    return RegisterHotKey(nullptr, int(WindowsHotKeys::hotKeyId(nativeKey, nativeMods)), nativeMods, nativeKey);
}

bool unregisterKey(quint32 nativeKey, quint32 nativeMods)
{
    return UnregisterHotKey(nullptr, int(WindowsHotKeys::hotKeyId(nativeKey, nativeMods)));
}

bool pressedKey(const QByteArray &eventType, void *message, quint32 *nativeKey, quint32 *nativeMods)
{
    if (eventType != "windows_generic_MSG")
        return false;
    const MSG *msg = static_cast<const MSG *>(message);
    if (msg->message != WM_HOTKEY)
        return false;
    *nativeKey = HIWORD(msg->lParam);
    *nativeMods = LOWORD(msg->lParam);
    return true;
}

} // namespace HotKeyBackend
