/*
 * Updater fetches one update feed, follows its redirects by hand so each hop can be vetted, and
 * acts on the result. checkForUpdates resets the redirect budget and calls get, which refuses
 * disallowed addresses and caps the body size. onReply either follows a redirect through get
 * again, forwards the raw body when a custom appcast is used, or parses this platform's entry,
 * stores its fields and compares versions. setUpdateAvailable then opens the feed's page, hands
 * the installer to the Downloader, or opens the download address in the browser.
 */
#include "update/updater.h"

#include "update/downloader.h"
#include "update/updatefeed.h"
#include "update/updateplatform.h"
#include "update/versions.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>

// The platform key defaults to this build's feed member, and the module version to the
// application's own. The Updater deletes both helper objects itself.
Updater::Updater()
    : m_platformKey(UpdatePlatform::feedKey()), m_moduleName(QCoreApplication::applicationName()),
      m_moduleVersion(QCoreApplication::applicationVersion()), m_downloader(new Downloader),
      m_manager(new QNetworkAccessManager)
{
    connect(m_downloader, &Downloader::downloadFinished, this, &Updater::downloadFinished);
    // One finished connection serves every request, redirect hops included, so all replies reach
    // onReply.
    connect(m_manager, &QNetworkAccessManager::finished, this, &Updater::onReply);
}

Updater::~Updater()
{
    delete m_downloader;
    delete m_manager;
}

void Updater::checkForUpdates()
{
    // Each check starts with a full redirect budget.
    m_redirectsLeft = MaxRedirects;
    get(QUrl(m_url));
}

void Updater::get(const QUrl &url)
{
    if (!isAllowedUpdateUrl(url)) {
        qWarning("Update check refused: %s is not a secure address", qPrintable(url.toDisplayString()));
        emit checkingFailed(m_url);
        return;
    }
    QNetworkRequest request(url);
    // With manual redirects, each hop comes back to onReply with RedirectionTargetAttribute set,
    // so it is vetted before anything more is fetched.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_manager->get(request);
    // Once more than MaxFeedBytes have arrived the reply is aborted; it reaches onReply with an
    // error and the check ends with checkingFailed.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > MaxFeedBytes)
            reply->abort();
    });
}

void Updater::onReply(QNetworkReply *reply)
{
    // deleteLater keeps the reply usable for the rest of this slot.
    reply->deleteLater();
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (target.isValid() && reply->error() == QNetworkReply::NoError) {
        // Post-decrement: with MaxRedirects at 10, ten hops are followed and the eleventh ends the
        // check.
        if (m_redirectsLeft-- <= 0) {
            emit checkingFailed(m_url);
            return;
        }
        // Relative targets resolve against the address of the hop that sent them.
        const QUrl next = reply->url().resolved(target);
        if (!isAllowedRedirect(reply->url(), next)) {
            qWarning("Update check refused a redirect to %s", qPrintable(next.toDisplayString()));
            emit checkingFailed(m_url);
            return;
        }
        // m_url follows each redirect, so later signals and the downloader's id carry the final
        // address.
        m_url = next.toString();
        get(next);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        emit checkingFailed(m_url);
        return;
    }
    const QByteArray body = reply->readAll();
    // A custom appcast skips feed parsing and the version comparison; the caller gets the raw
    // body.
    if (m_customAppcast) {
        emit appcastDownloaded(m_url, body);
        return;
    }
    FeedEntry entry;
    if (!parseUpdateFeed(body, m_platformKey, &entry)) {
        emit checkingFailed(m_url);
        return;
    }
    m_openUrl = entry.openUrl;
    m_changelog = entry.changelog;
    m_downloadUrl = entry.downloadUrl;
    m_latestVersion = entry.latestVersion;
    // True only when the feed's version is strictly newer: "1.10" against "1.9" gives true,
    // because parts compare as integers.
    setUpdateAvailable(compareVersions(m_latestVersion, m_moduleVersion));
    emit checkingFinished(m_url);
}

void Updater::setUpdateAvailable(bool available)
{
    m_updateAvailable = available;
    // m_updateAvailable is recorded even when neither notify flag is set; only the follow-up
    // action is skipped.
    if (!available || !(m_notifyOnUpdate || m_notifyOnFinish))
        return;
    // An open-url in the feed takes precedence over its download address.
    if (!m_openUrl.isEmpty()) {
        // The feed may only send the user to a web page.
        const QUrl page(m_openUrl);
        if (isWebUrl(page))
            QDesktopServices::openUrl(page);
        else
            qWarning("Update page not opened: %s is not a web address", qPrintable(m_openUrl));
    } else if (m_downloaderEnabled) {
        // The Downloader gets the feed address as its id, a file name derived from the download
        // address, and the version the installer must prove.
        m_downloader->setUrlId(m_url);
        m_downloader->setFileName(installerFileName(m_downloadUrl));
        m_downloader->setVersion(m_latestVersion);
        m_downloader->startDownload(QUrl(m_downloadUrl));
    } else {
        const QUrl download(m_downloadUrl);
        // Without the downloader, the browser gets the download address only when it is http or
        // https; any other address is dropped silently.
        if (isWebUrl(download))
            QDesktopServices::openUrl(download);
    }
}

void Updater::setUrl(const QString &url)
{
    m_url = url;
}

void Updater::setModuleName(const QString &name)
{
    m_moduleName = name;
}

void Updater::setNotifyOnUpdate(bool notify)
{
    m_notifyOnUpdate = notify;
}

void Updater::setNotifyOnFinish(bool notify)
{
    m_notifyOnFinish = notify;
}

void Updater::setModuleVersion(const QString &version)
{
    m_moduleVersion = version;
}

void Updater::setDownloaderEnabled(bool enabled)
{
    m_downloaderEnabled = enabled;
}

void Updater::setPlatformKey(const QString &platformKey)
{
    m_platformKey = platformKey;
}

void Updater::setUseCustomAppcast(bool customAppcast)
{
    m_customAppcast = customAppcast;
}

void Updater::setUseCustomInstallProcedures(bool custom)
{
    // Forwarded straight to the Downloader, which owns the install procedure.
    m_downloader->setUseCustomInstallProcedures(custom);
}
