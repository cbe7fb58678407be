#pragma once

// The compiled-in Chinese catalogues: the toolkit's own texts, then ours.
namespace TranslationFiles {
inline constexpr char Toolkit[] = ":/resource/qt_zh_CN.qm";
inline constexpr char Application[] = ":/resource/app_zh_CN.qm";
} // namespace TranslationFiles
