/*
 * Turns a Qt key and its modifiers into the flags and virtual-key code that a Windows hot key is
 * registered with. Keys in the fixed table and in the F-key range need no layout. Other keys go to
 * the lookup passed in, first in the current layout and then in US English.
 */
#include "hotkeys/windowshotkeys.h"

namespace WindowsHotKeys
{
namespace
{

struct KeyCode {
    int qtKey;
    quint32 virtualKey;
};

// Tab and Backtab share a code, as do Return and Enter, so either Qt key registers the same hot
// key.
constexpr KeyCode FixedKeys[] = {
    {Qt::Key_Escape, 27},      {Qt::Key_Tab, 9},          {Qt::Key_Backtab, 9},
    {Qt::Key_Backspace, 8},    {Qt::Key_Return, 13},      {Qt::Key_Enter, 13},
    {Qt::Key_Insert, 45},      {Qt::Key_Delete, 46},      {Qt::Key_Pause, 19},
    {Qt::Key_Print, 42},       {Qt::Key_Clear, 12},       {Qt::Key_Home, 36},
    {Qt::Key_End, 35},         {Qt::Key_Left, 37},        {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},       {Qt::Key_Down, 40},        {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},    {Qt::Key_Space, 32},       {Qt::Key_Asterisk, 106}, // numeric-pad keys
    {Qt::Key_Plus, 107},       {Qt::Key_Minus, 109},      {Qt::Key_Slash, 111},
    {Qt::Key_VolumeDown, 174}, {Qt::Key_VolumeMute, 173}, {Qt::Key_VolumeUp, 175},
    {Qt::Key_MediaPlay, 179},  {Qt::Key_MediaStop, 178},  {Qt::Key_MediaPrevious, 177},
    {Qt::Key_MediaNext, 176},
};

constexpr quint32 F1VirtualKey = 112;

} // namespace

// Each Qt modifier sets its own bit, so Ctrl+Shift gives 2 | 4 = 6; modifiers outside these four
// are ignored.
quint32 modifierFlags(Qt::KeyboardModifiers modifiers)
{
    quint32 flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= ModShift;
    if (modifiers & Qt::ControlModifier)
        flags |= ModControl;
    if (modifiers & Qt::AltModifier)
        flags |= ModAlt;
    if (modifiers & Qt::MetaModifier)
        flags |= ModWin;
    return flags;
}

quint32 virtualKey(int qtKey, const LayoutLookup &lookup)
{
    for (const KeyCode &key : FixedKeys) {
        if (key.qtKey == qtKey)
            return key.virtualKey;
    }
    // The F keys run in the same order in both numberings, so F5 gives 112 + 4 = 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return F1VirtualKey + quint32(qtKey - Qt::Key_F1);
    // Without a lookup, or for a value that no UTF-16 unit can hold, the key has no code.
    if (!lookup || qtKey < 0 || qtKey > 0xffff)
        return 0;
    const char16_t character = char16_t(qtKey);
    qint16 result = lookup(character, Layout::Current);
    if (result == -1)
        result = lookup(character, Layout::UsEnglish);
    if (result == -1)
        return 0;
    return quint16(result);
}

} // namespace WindowsHotKeys
