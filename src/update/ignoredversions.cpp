/*
 * Judges proposed versions against the running one and keeps a single skipped version in native
 * user-scope settings under the organization and application names, so each new skip replaces the
 * last.
 */
#include "update/ignoredversions.h"

#include "settings/settings.h"
#include "update/versions.h"

#include <QCoreApplication>
#include <QSettings>

// The running version is always unwanted. A skipped version is unwanted only when the user did not
// start the check. Any other version is wanted only when compareAppcastVersions(running, version)
// gives Older.
bool IgnoredVersions::IsVersionUnwanted(const QString &version, bool userCheck)
{
    const QString running = QCoreApplication::applicationVersion();
    if (version == running)
        return true;
    if (!userCheck) {
        const QSettings store(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                              QCoreApplication::applicationName());
        const QString key = QLatin1String(Keys::LatestSkippedVersion.key);
        if (store.contains(key) && store.value(key).toString() == version)
            return true;
    }
    return compareAppcastVersions(running, version) != VersionOrder::Older;
}

void IgnoredVersions::SkipVersion(const QString &version)
{
    // An empty version or the running version is never stored, so it cannot overwrite a real skip.
    if (version.isEmpty() || version == QCoreApplication::applicationVersion())
        return;
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                    QCoreApplication::applicationName());
    store.setValue(QLatin1String(Keys::LatestSkippedVersion.key), version);
}

// Returns an empty string when nothing was ever skipped.
QString IgnoredVersions::skippedVersion()
{
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                          QCoreApplication::applicationName());
    return store.value(QLatin1String(Keys::LatestSkippedVersion.key)).toString();
}
