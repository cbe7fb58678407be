#pragma once

#include <QtGlobal>
#include <functional>

// How a hot key is told to the Windows hot-key service: the modifier flags,
// the virtual-key code and the id. Plain logic, so it is tested everywhere;
// the keyboard-layout lookup (VkKeyScanExW) is passed in.
namespace WindowsHotKeys
{

inline constexpr quint32 ModAlt = 1;
inline constexpr quint32 ModControl = 2;
inline constexpr quint32 ModShift = 4;
inline constexpr quint32 ModWin = 8;

enum class Layout { Current, UsEnglish };
// The layout's virtual key (and shift state, in the high byte) for a
// character, or -1 when the layout has no key for it.
using LayoutLookup = std::function<qint16(char16_t character, Layout layout)>;

quint32 modifierFlags(Qt::KeyboardModifiers modifiers);
// The virtual-key code of a Qt key without modifiers; 0 when there is none.
quint32 virtualKey(int qtKey, const LayoutLookup &lookup);
// The id a hot key is registered under.
inline quint32 hotKeyId(quint32 virtualKey, quint32 modifierFlags)
{
    return virtualKey ^ modifierFlags;
}

} // namespace WindowsHotKeys
