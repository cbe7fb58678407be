#pragma once

// The names under which the per-user settings store is kept (see settings.h
// for its keys and accessors).
inline constexpr char SettingsOrganization[] = "kestrelhub";
inline constexpr char SettingsApplication[] = "kestrelhub";

// The interface language setting, with the system's language for "automatic".
bool showsChineseTexts();
