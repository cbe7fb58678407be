#include "shell/webprofile.h"

#include <QCoreApplication>
#include <QWebEngineProfile>

namespace WebProfile
{
namespace
{
constexpr char ProfileName[] = "Qt6";
QWebEngineProfile *profile = nullptr;
} // namespace

QWebEngineProfile *instance()
{
    if (!profile) {
        // A user coming from the Qt 5 build keeps cookies and site data; the
        // Qt 5 build's own folder stays as it was, for a way back.
        adoptStorage(storagePath(5), storagePath(6));
        profile = new QWebEngineProfile(QLatin1String(ProfileName), QCoreApplication::instance());
        profile->setPersistentStoragePath(storagePath(6));
        profile->setCachePath(cachePath(6));
        profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
        profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    }
    return profile;
}

void release()
{
    delete profile;
    profile = nullptr;
}

} // namespace WebProfile
