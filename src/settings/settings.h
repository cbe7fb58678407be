#pragma once

#include <QKeySequence>
#include <QString>
#include <QVariant>

// The per-user settings store. Every accessor opens its own QSettings, so a
// value written anywhere is seen by the next read, and nothing caches it.

// One stored value: its group ("" for none), its key and the value a read
// returns while the key is absent. Defaults that depend on the running
// system (download folder, engine fonts, the service address) are given by
// the functions below instead.
struct SettingKey {
    const char *group;
    const char *key;
};

namespace SettingGroups {
inline constexpr char General[] = "General-Settings";
inline constexpr char WebProxy[] = "Web-Proxy";
inline constexpr char DownloadManagerSetting[] = "downloadmanagersetting";
inline constexpr char DownloadManagerLegacy[] = "downloadmanager";
inline constexpr char GlobalShortcut[] = "khglobalshortcut";
inline constexpr char BrowserFonts[] = "BrowserFonts";
inline constexpr char SoftwareUpdate[] = "softwareupdate";
inline constexpr char Other[] = "OtherSettings";
inline constexpr char WindowGeometry[] = "WindowGeometry";
} // namespace SettingGroups

namespace Keys {
using namespace SettingGroups;
inline constexpr SettingKey IsNotification{General, "isNotification"};
inline constexpr SettingKey IsNotificationSound{General, "isNotificationSound"};
inline constexpr SettingKey IsAutoStart{General, "isAutoStart"};
inline constexpr SettingKey IsCheckTabs{General, "isCheckTabs"};
inline constexpr SettingKey IsCheckBrowser{General, "isCheckBrowser"};
inline constexpr SettingKey IsSoftwareRender{General, "isSoftwareRender"};
inline constexpr SettingKey IsQuitWhenClose{General, "isQuitWhenClose"};
inline constexpr SettingKey SavePasswordsOnSites{General, "SavePasswordsOnSites"};
// The saved passwords' key is derived from this text.
inline constexpr SettingKey PasswordStorePassphrase{General, "passwordStorePassphrase"};
inline constexpr SettingKey MenuBarIsShown{General, "windowmenuBarisshow"};
inline constexpr SettingKey WebPageZoomSize{General, "webPageZoomSize"};
inline constexpr SettingKey AppCurrentVersion{General, "appcurrentversion"};
inline constexpr SettingKey CheckSpelling{General, "isCheckSpelling"};
// When "do not disturb" ends (ISO 8601, UTC); empty while it is off.
inline constexpr SettingKey DoNotDisturbUntil{General, "doNotDisturbUntil"};
// "popups" or "desktop" (the desktop's notification service); absent: the
// platform's default.
inline constexpr SettingKey ShowMessagesAs{General, "showMessagesAs"};

inline constexpr SettingKey UseProxyType{WebProxy, "UseProxyType"};
inline constexpr SettingKey ProxyType{WebProxy, "ProxyType"};
inline constexpr SettingKey ProxyHostName{WebProxy, "HostName"};
inline constexpr SettingKey ProxyPort{WebProxy, "Port"};
inline constexpr SettingKey ProxyUsername{WebProxy, "Username"};
inline constexpr SettingKey ProxyPassword{WebProxy, "Password"};

inline constexpr SettingKey DefaultDownloadPath{DownloadManagerSetting, "defaultDownloadPath"};
inline constexpr SettingKey DownloadManagerSize{DownloadManagerSetting, "size"};
// Download list of an earlier client version: "filecount", then per index
// the prefix "download_%1_" followed by one of the field names.
inline constexpr SettingKey LegacyDownloadCount{DownloadManagerLegacy, "filecount"};
inline constexpr char LegacyDownloadPrefix[] = "download_%1_";

inline constexpr SettingKey OpenSoftwareShortcut{SettingGroups::GlobalShortcut, "opensoftware"};
inline constexpr SettingKey QuickActionShortcut{SettingGroups::GlobalShortcut, "quickaction"};
inline constexpr SettingKey ScreenCaptureShortcut{SettingGroups::GlobalShortcut, "screenshortcut"};
inline constexpr SettingKey EnableOpenSoftware{SettingGroups::GlobalShortcut, "enableOpenSoftware"};
inline constexpr SettingKey EnableQuickAction{SettingGroups::GlobalShortcut, "enableQuickAction"};
inline constexpr SettingKey EnableScreenShortcut{SettingGroups::GlobalShortcut, "enableScreenShortcut"};

inline constexpr SettingKey EnableFontSetting{BrowserFonts, "enableFontSetting"};
inline constexpr SettingKey CurrentFontFamilies{BrowserFonts, "currentFontLineEdit"};
inline constexpr SettingKey StandardFont{BrowserFonts, "StandardFont"};
inline constexpr SettingKey FantasyFont{BrowserFonts, "FantasyFont"};
inline constexpr SettingKey SansSerifFont{BrowserFonts, "SansSerifFont"};
inline constexpr SettingKey SerifFont{BrowserFonts, "SerifFont"};
inline constexpr SettingKey DefaultFontSize{BrowserFonts, "DefaultFontSize"};
inline constexpr SettingKey MinimumFontSize{BrowserFonts, "MinimumFontSize"};

inline constexpr SettingKey UpdatePolicy{SoftwareUpdate, "updatepolicy"};
inline constexpr SettingKey LastVersionFileName{SoftwareUpdate, "lastversionfilename"};
inline constexpr SettingKey LastVersionSize{SoftwareUpdate, "lastversionsize"};
// The application version is appended, so the counter restarts per version.
inline constexpr SettingKey MaxDownloadCountPrefix{SoftwareUpdate, "maxdownloadcount"};

inline constexpr SettingKey IsEnablePrivateDeployment{Other, "isEnablePrivateDeployment"};
inline constexpr SettingKey DefaultMainPage{Other, "defaultMainPage"};
inline constexpr SettingKey CurrentLanguage{Other, "currentlang"};

inline constexpr SettingKey MainWindowGeometry{WindowGeometry, "mainWindowSize"};

// Kept in the store opened with the application object's own names.
inline constexpr SettingKey LatestSkippedVersion{"", "LatestSkippedVersion"};
} // namespace Keys

// Shown by the preferences when "currentFontLineEdit" was never written.
inline constexpr char DefaultFontFamilyList[] =
    "Helvetica Neue,PingFang SC,Microsoft Yahei,微软雅黑,STXihei,华文细黑,sans-serif";

// Values of "UseProxyType", "updatepolicy" and "currentlang".
enum class ProxyUse { System = 1, None = 2, Manual = 3 };
enum class UpdatePolicyValue { Never = 0, Notify = 1, Automatic = 2 };
enum class UiLanguage { Auto = 0, Chinese = 1, English = 2 };

// The default of every key whose default does not depend on the running
// system; an invalid QVariant for the others.
QVariant settingDefault(const SettingKey &key);

QVariant readSetting(const QString &group, const QString &key, const QVariant &defaultValue);
QVariant readGeneralSetting(const QString &key, const QVariant &defaultValue);
void writeSetting(const QString &group, const QString &key, const QVariant &value);
void writeGeneralSetting(const QString &key, const QVariant &value);
bool hasSetting(const QString &group, const QString &key);
// Removes every key of the group (a one-time import clears what it took).
void removeSettingGroup(const QString &group);
QVariant readBuiltInSetting(const QString &group, const QString &key, const QVariant &defaultValue);

// Typed shorthands that read with the table's default.
QVariant readSetting(const SettingKey &key);
bool readBool(const SettingKey &key);
int readInt(const SettingKey &key);
void writeSetting(const SettingKey &key, const QVariant &value);
bool hasSetting(const SettingKey &key);
void removeSetting(const SettingKey &key);

// Registers or disables the start-at-login entry for this program.
void setAutoStart(bool enabled);

bool isChineseSystemLocale();
bool isPrivateDeployment();
bool isBrowserEnabled();
bool isSingleViewMode();
QString defaultMainPageUrl();
QString homePageUrl();
int updatePolicy();
// The stored download folder; the user's download folder when none (or an empty one) is stored.
QString defaultDownloadPath();
// When Qt cannot parse the settings file, copies it aside (the first write
// would replace it) and returns the copy's path; otherwise does nothing.
QString preserveUnreadableSettings();
void saveWebPageZoomSize(double factor);

QKeySequence openSoftwareKeySequence();
QKeySequence quickActionKeySequence();
QKeySequence screenCaptureKeySequence();
