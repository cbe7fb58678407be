/*
 * Reads and writes the per-user settings by opening a fresh QSettings with the organization and
 * application names on every call, so no value is cached between calls. A separate read-only INI
 * file in the resources supplies built-in values. Reads by SettingKey take their fallback from a
 * default table built once; keys missing from that table fall back to an invalid QVariant. The
 * helper predicates combine several keys into one answer. preserveUnreadableSettings has to run
 * before any write, because a write replaces an unparseable file with only what Qt could read of
 * it.
 */
#include "settings/settings.h"
#include "settings/settingsstore.h"

#include "settings/autostart.h"
#include "settings/damagedfile.h"
#include "settings/endpoints.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSettings>
#include <QSize>
#include <QStandardPaths>

namespace {

constexpr const char *OrganizationKey = SettingsOrganization;
constexpr const char *ApplicationKey = SettingsApplication;
constexpr char BuiltInSettingsFile[] = ":/resource/setting.ini";

// Builds the table's lookup string, for example {"Web-Proxy", "Port"} gives "Web-Proxy/Port".
// LatestSkippedVersion, with its empty group, gives "/LatestSkippedVersion", which has no row in
// the table.
QString qualifiedName(const SettingKey &key)
{
    return QLatin1String(key.group) + QLatin1Char('/') + QLatin1String(key.key);
}

const QHash<QString, QVariant> &defaultTable()
{
    using namespace Keys;
    // Built on the first call only, through a function-local static. Keys without a row, such as
    // DefaultDownloadPath or the engine font keys, have no default here.
    static const QHash<QString, QVariant> table = [] {
        const std::initializer_list<std::pair<SettingKey, QVariant>> rows = {
            {IsNotification, true},
            {IsNotificationSound, false},
            {IsAutoStart, true},
            {IsCheckTabs, false},
            {IsCheckBrowser, false},
            {IsSoftwareRender, false},
            {IsQuitWhenClose, false},
            {SavePasswordsOnSites, false},
            {PasswordStorePassphrase, QStringLiteral("quarzfield7391")},
            {MenuBarIsShown, true},
            {WebPageZoomSize, 1.0},
            {CheckSpelling, true},
            {DoNotDisturbUntil, QString()},
            {ShowMessagesAs, QString()},
            {UseProxyType, int(ProxyUse::None)},
            {ProxyType, 0},
            {ProxyHostName, QString()},
            {ProxyPort, 80},
            {ProxyUsername, QString()},
            {ProxyPassword, QString()},
            {DownloadManagerSize, QSize(560, 370)},
            {LegacyDownloadCount, 0},
            {OpenSoftwareShortcut, QStringLiteral("Ctrl+Alt+Q")},
            {QuickActionShortcut, QStringLiteral("Ctrl+Alt+C")},
            {ScreenCaptureShortcut, QStringLiteral("Ctrl+Alt+W")},
            {EnableOpenSoftware, true},
            {EnableQuickAction, false},
            {EnableScreenShortcut, false},
            {EnableFontSetting, false},
            {CurrentFontFamilies, QString()},
            {DefaultFontSize, 15},
            {MinimumFontSize, 3},
            {UpdatePolicy, int(UpdatePolicyValue::Automatic)},
            {LastVersionFileName, QString()},
            {LastVersionSize, 0},
            {MaxDownloadCountPrefix, 1},
            {IsEnablePrivateDeployment, false},
            {CurrentLanguage, int(UiLanguage::Auto)},
        };
        QHash<QString, QVariant> result;
        for (const auto &row : rows)
            result.insert(qualifiedName(row.first), row.second);
        return result;
    }();
    return table;
}

QKeySequence readKeySequence(const SettingKey &key)
{
    // A stored text that QKeySequence cannot parse gives an empty sequence rather than an error.
    return QKeySequence(readSetting(key).toString());
}

} // namespace

QVariant settingDefault(const SettingKey &key)
{
    // A key without a row comes back as an invalid QVariant, which is what QHash::value returns
    // for a missing entry.
    return defaultTable().value(qualifiedName(key));
}

QVariant readSetting(const QString &group, const QString &key, const QVariant &defaultValue)
{
    QSettings settings(QString::fromLatin1(OrganizationKey), QString::fromLatin1(ApplicationKey));
    settings.beginGroup(group);
    // The default is used only while the key is absent; a key that is present but empty is
    // returned as stored.
    QVariant value = settings.value(key, defaultValue);
    settings.endGroup();
    return value;
}

QVariant readGeneralSetting(const QString &key, const QVariant &defaultValue)
{
    return readSetting(QLatin1String(SettingGroups::General), key, defaultValue);
}

void writeSetting(const QString &group, const QString &key, const QVariant &value)
{
    QSettings settings(QString::fromLatin1(OrganizationKey), QString::fromLatin1(ApplicationKey));
    settings.beginGroup(group);
    settings.setValue(key, value);
    settings.endGroup();
    // Flushing here lets status() report a failed write now, instead of the write failing
    // unnoticed when the object is destroyed.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qWarning("Could not store the setting %s/%s", qPrintable(group), qPrintable(key));
}

void writeGeneralSetting(const QString &key, const QVariant &value)
{
    writeSetting(QLatin1String(SettingGroups::General), key, value);
}

bool hasSetting(const QString &group, const QString &key)
{
    QSettings settings(QString::fromLatin1(OrganizationKey), QString::fromLatin1(ApplicationKey));
    settings.beginGroup(group);
    // The group is never closed because the QSettings object ends with this function.
    return settings.contains(key);
}

void removeSettingGroup(const QString &group)
{
    QSettings settings(QString::fromLatin1(OrganizationKey), QString::fromLatin1(ApplicationKey));
    settings.beginGroup(group);
    // Removing the empty key while inside a group deletes every key of that group.
    settings.remove(QString());
    settings.endGroup();
}

QVariant readBuiltInSetting(const QString &group, const QString &key, const QVariant &defaultValue)
{
    // The resource file is read-only; a missing group or key yields defaultValue.
    QSettings settings(QLatin1String(BuiltInSettingsFile), QSettings::IniFormat);
    settings.beginGroup(group);
    return settings.value(key, defaultValue);
}

QVariant readSetting(const SettingKey &key)
{
    return readSetting(QLatin1String(key.group), QLatin1String(key.key), settingDefault(key));
}

bool readBool(const SettingKey &key)
{
    return readSetting(key).toBool();
}

int readInt(const SettingKey &key)
{
    return readSetting(key).toInt();
}

void writeSetting(const SettingKey &key, const QVariant &value)
{
    writeSetting(QLatin1String(key.group), QLatin1String(key.key), value);
}

bool hasSetting(const SettingKey &key)
{
    return hasSetting(QLatin1String(key.group), QLatin1String(key.key));
}

void removeSetting(const SettingKey &key)
{
    QSettings settings(QString::fromLatin1(OrganizationKey), QString::fromLatin1(ApplicationKey));
    settings.beginGroup(QLatin1String(key.group));
    settings.remove(QLatin1String(key.key));
    settings.endGroup();
    settings.sync();
}

void setAutoStart(bool enabled)
{
    AutoStart::writeEntry(QCoreApplication::applicationName(), QCoreApplication::applicationFilePath(), enabled);
}

bool isChineseSystemLocale()
{
    const QLocale locale;
    // Either condition is enough, so a non-Chinese language with the country set to China still
    // counts.
    return locale.language() == QLocale::Chinese || locale.country() == QLocale::China;
}

bool showsChineseTexts()
{
    const int language = readInt(Keys::CurrentLanguage);
    // An English setting (2) always gives false, a Chinese setting (1) always gives true, and Auto
    // (0) follows the system locale.
    return (isChineseSystemLocale() || language == int(UiLanguage::Chinese)) && language != int(UiLanguage::English);
}

bool isPrivateDeployment()
{
    return readBool(Keys::IsEnablePrivateDeployment);
}

bool isBrowserEnabled()
{
    return readBool(Keys::IsCheckBrowser);
}

bool isSingleViewMode()
{
    // Both keys default to false, so settings that were never written give single view mode.
    return !readBool(Keys::IsCheckBrowser) && !readBool(Keys::IsCheckTabs);
}

QString defaultMainPageUrl()
{
    return Endpoints::serviceUrl() + QLatin1String(Endpoints::HomePagePath);
}

QString homePageUrl()
{
    // The stored main page counts only in a private deployment; anywhere else it is ignored.
    if (isPrivateDeployment())
        return readSetting(QLatin1String(Keys::DefaultMainPage.group), QLatin1String(Keys::DefaultMainPage.key),
                           defaultMainPageUrl())
            .toString();
    return defaultMainPageUrl();
}

int updatePolicy()
{
    return readInt(Keys::UpdatePolicy);
}

QString defaultDownloadPath()
{
    // DefaultDownloadPath has no default row, so an absent key reads as an invalid QVariant and
    // therefore an empty string.
    const QString stored = readSetting(Keys::DefaultDownloadPath).toString();
    // A cleared field means the usual folder, not the root.
    return stored.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) : stored;
}

QString preserveUnreadableSettings()
{
    QSettings settings(QString::fromLatin1(OrganizationKey), QString::fromLatin1(ApplicationKey));
    // Only a parse failure counts; a missing file reports NoError, so there is nothing to keep.
    if (settings.status() != QSettings::FormatError)
        return QString();
    // The next write would replace the file with only what Qt could read of it.
    const QString file = settings.fileName();
    // The chosen name is not yet in use, so copies kept earlier are not overwritten.
    const QString copy = damagedFilePath(file);
    if (!QFile::copy(file, copy)) {
        qWarning("The settings file %s cannot be read, and no copy of it could be kept", qPrintable(file));
        // A failed copy returns the same empty string as "nothing to keep", so callers cannot tell
        // the two cases apart.
        return QString();
    }
    qWarning("The settings file %s cannot be read; it is kept as %s", qPrintable(file), qPrintable(copy));
    return copy;
}

void saveWebPageZoomSize(double factor)
{
    writeSetting(Keys::WebPageZoomSize, factor);
}

QKeySequence openSoftwareKeySequence()
{
    return readKeySequence(Keys::OpenSoftwareShortcut);
}

QKeySequence quickActionKeySequence()
{
    return readKeySequence(Keys::QuickActionShortcut);
}

QKeySequence screenCaptureKeySequence()
{
    return readKeySequence(Keys::ScreenCaptureShortcut);
}
