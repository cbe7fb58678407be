/*
 * Keeps one Updater per feed address and re-emits its signals, and decides what happens to an
 * installer an earlier run left in the download folder. Any slot or getUpdater call with a new
 * address creates and wires a fresh Updater. readyInstallerPath accepts a file only in a private
 * folder, under the recorded name and with the recorded size, and deletes it and its signature
 * when it is not newer than the running client. installSilently and askAndInstall then start that
 * file with the version read from its name.
 */
#include "update/feedupdater.h"

#include "settings/settings.h"
#include "update/downloader.h"
#include "update/installquestion.h"
#include "update/privatefolder.h"
#include "update/updatefeed.h"
#include "update/updateplatform.h"
#include "update/updater.h"
#include "update/versions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// The static local is initialized once, on the first call, and C++ makes that initialization
// thread-safe. The constructor is private, so this is the only way to get the object.
FeedUpdater *FeedUpdater::instance()
{
    // Parented to the application, so it goes before the network stack does.
    static FeedUpdater *updater = [] {
        auto *created = new FeedUpdater;
        created->setParent(QCoreApplication::instance());
        return created;
    }();
    return updater;
}

FeedUpdater::FeedUpdater() = default;

// The updaters are made without a Qt parent, so they are deleted here by hand.
FeedUpdater::~FeedUpdater()
{
    qDeleteAll(m_updaters);
}

// m_urls and m_updaters are parallel lists: a URL's index in one is its Updater's index in the
// other, so both must always grow together. Matching is exact string equality, so two spellings of
// one address give two updaters.
Updater *FeedUpdater::getUpdater(const QString &url)
{
    const int index = m_urls.indexOf(url);
    if (index >= 0)
        return m_updaters.at(index);
    auto *updater = new Updater;
    updater->setUrl(url);
    m_urls.append(url);
    m_updaters.append(updater);
    // Callers connect once to this singleton and hear from every feed; the url argument in each
    // signal tells the feeds apart.
    connect(updater, &Updater::checkingFinished, this, &FeedUpdater::checkingFinished);
    connect(updater, &Updater::downloadFinished, this, &FeedUpdater::downloadFinished);
    connect(updater, &Updater::appcastDownloaded, this, &FeedUpdater::appcastDownloaded);
    return updater;
}

// Returns a path only when every check passes: the folder exists and is private, a file name was
// recorded, and a file of that name exists with exactly the recorded size. Any other case gives an
// empty string and leaves the files alone.
QString readyInstallerPath(const QString &folder, const QString &appVersion)
{
    const QDir dir(folder);
    // A folder others could change may hold anything under a known name.
    if (!dir.exists() || !isPrivateFolder(folder))
        return QString();
    // Stored as a 64-bit count; read it as one so large installers still match.
    const qint64 size = readSetting(Keys::LastVersionSize).toLongLong();
    // An empty recorded name means no download was recorded as finished.
    const QString name = readSetting(Keys::LastVersionFileName).toString();
    if (name.isEmpty())
        return QString();
    const QFileInfo file(dir.filePath(name));
    // A size that differs from the recorded one, for example 40 MB on disk where 41 MB was
    // recorded, means this is not the recorded file, so it is ignored but not deleted.
    if (!file.exists() || file.size() != size)
        return QString();
    const QString version = installerVersion(name, UpdatePlatform::installerSuffix());
    // An installer whose name gives the running version, or for which compareVersions(appVersion,
    // version) holds, is deleted together with the signature beside it. For example, running 2.3.0
    // with a 2.3.0 installer waiting returns empty and removes both files.
    if (version == appVersion || compareVersions(appVersion, version)) {
        QFile::remove(file.filePath());
        QFile::remove(UpdatePlatform::signaturePath(file.filePath()));
        return QString();
    }
    return file.filePath();
}

// Runs the same check on the real download folder against the running application version.
QString FeedUpdater::readyInstallerPath() const
{
    return ::readyInstallerPath(Downloader::downloadFolder(), QCoreApplication::applicationVersion());
}

namespace
{

// The version a ready installer was judged newer by: the one its name gives.
QString versionOfReadyInstaller(const QString &path)
{
    // The version comes from the file name again, so the installer is started with the same
    // version readyInstallerPath compared.
    return installerVersion(QFileInfo(path).fileName(), UpdatePlatform::installerSuffix());
}

} // namespace

// Nothing is asked and nothing is reported; whether the installer started is ignored.
void FeedUpdater::installSilently(const QString &path)
{
    UpdatePlatform::startInstaller(path, versionOfReadyInstaller(path));
}

// On Cancel the installer stays in place for a later start. Only a failed start is reported, with
// the reason startInstaller gave.
void FeedUpdater::askAndInstall(const QString &path)
{
    if (!askToInstallUpdate(false))
        return;
    QString why;
    if (!UpdatePlatform::startInstaller(path, versionOfReadyInstaller(path), &why))
        reportInstallerNotStarted(path, why);
}

void FeedUpdater::checkForUpdates(const QString &url)
{
    getUpdater(url)->checkForUpdates();
}

void FeedUpdater::setModuleName(const QString &url, const QString &name)
{
    getUpdater(url)->setModuleName(name);
}

void FeedUpdater::setNotifyOnUpdate(const QString &url, bool notify)
{
    getUpdater(url)->setNotifyOnUpdate(notify);
}

void FeedUpdater::setNotifyOnFinish(const QString &url, bool notify)
{
    getUpdater(url)->setNotifyOnFinish(notify);
}

void FeedUpdater::setPlatformKey(const QString &url, const QString &platform)
{
    getUpdater(url)->setPlatformKey(platform);
}

void FeedUpdater::setModuleVersion(const QString &url, const QString &version)
{
    getUpdater(url)->setModuleVersion(version);
}

void FeedUpdater::setDownloaderEnabled(const QString &url, bool enabled)
{
    getUpdater(url)->setDownloaderEnabled(enabled);
}

void FeedUpdater::setUseCustomAppcast(const QString &url, bool customAppcast)
{
    getUpdater(url)->setUseCustomAppcast(customAppcast);
}

void FeedUpdater::setUseCustomInstallProcedures(const QString &url, bool custom)
{
    getUpdater(url)->setUseCustomInstallProcedures(custom);
}
