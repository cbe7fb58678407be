#pragma once

// The names under which a page publishes its objects; the web app and the
// bridge script reach them by these names.
namespace ChannelNames {
inline constexpr char ScriptExtension[] = "WebExtensionWin10";
inline constexpr char Screenshot[] = "khscreenshot";
inline constexpr char AutoFill[] = "khautoFill";
inline constexpr char NativeApi[] = "nativeAPI";
} // namespace ChannelNames
