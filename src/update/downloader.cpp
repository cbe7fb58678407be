/*
 * Downloads an installer into a private folder under the user's Downloads location, then checks it
 * and offers to run it. fetch starts a reply, and each progress report appends the new bytes to a
 * ".part" file. When the reply finishes, the part file is renamed to the final name. If the
 * platform has a signature address, the signature is fetched next, and completeDownload checks
 * trust before asking to install. Redirects are taken by hand and each hop is checked. Every
 * failure goes through fail(), which aborts the reply, deletes the files and emits downloadFailed.
 * A counter in settings limits how many fetches may start per application version.
 */
#include "update/downloader.h"

#include "settings/settings.h"
#include "update/installquestion.h"
#include "update/privatefolder.h"
#include "update/updatefeed.h"
#include "update/updateplatform.h"
#include "update/signature.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>

namespace
{

constexpr char UpdateFolderName[] = "KHUpdate";
constexpr char PartSuffix[] = ".part";
constexpr char DefaultFileName[] = "kestrelhub.bin";
constexpr int MaxSignatureRedirects = 5;

// The key ends with the running version, so the start counter begins anew with each version.
QString downloadCountKey()
{
    return QLatin1String(Keys::MaxDownloadCountPrefix.key) + QCoreApplication::applicationVersion();
}

} // namespace

// The manager has no parent; the destructor deletes it after the replies it created.
Downloader::Downloader(QObject *parent)
    : QObject(parent), m_manager(new QNetworkAccessManager), m_downloadDir(downloadFolder())
{
}

Downloader::~Downloader()
{
    delete m_reply;
    delete m_signatureReply;
    delete m_manager;
}

QString Downloader::downloadFolder()
{
    // For example, <Downloads>/KHUpdate/, with a trailing separator.
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) + QDir::separator() +
           QLatin1String(UpdateFolderName) + QDir::separator();
}

QNetworkRequest Downloader::request(const QUrl &url) const
{
    QNetworkRequest request(url);
    // Every hop is checked by us before it is fetched.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A transfer that stalls for this long is aborted, and onReplyFinished then fails it.
    request.setTransferTimeout(m_stallTimeoutMs);
    return request;
}

void Downloader::setUrlId(const QString &url)
{
    m_urlId = url;
}

void Downloader::setFileName(const QString &file)
{
    // An empty name falls back to the default file name.
    m_fileName = file.isEmpty() ? QLatin1String(DefaultFileName) : file;
}

void Downloader::setUseCustomInstallProcedures(bool custom)
{
    m_customInstall = custom;
}

QString Downloader::partPath() const
{
    // The name plus ".part"; for the default name, kestrelhub.bin.part.
    return m_downloadDir.filePath(m_fileName + QLatin1String(PartSuffix));
}

QString Downloader::finalPath() const
{
    return m_downloadDir.filePath(m_fileName);
}

void Downloader::startDownload(const QUrl &url)
{
    // Keeps the first address. The signature address is derived from it, not from any redirect
    // target.
    m_installerUrl = url;
    fetch(url);
}

void Downloader::fetch(const QUrl &url)
{
    // The file name must stay inside the folder: nothing from the feed may
    // pick where the installer lands.
    if (m_fileName.isEmpty() || m_fileName.contains(QLatin1Char('/')) || m_fileName.contains(QLatin1Char('\\')) ||
        m_fileName == QLatin1String("..") || m_fileName == QLatin1String("."))
        m_fileName = QLatin1String(DefaultFileName);
    if (!isAllowedUpdateUrl(url)) {
        qWarning("Update download refused: %s is not a secure address", qPrintable(url.toDisplayString()));
        return;
    }
    const QString counterKey = downloadCountKey();
    const QString group = QLatin1String(Keys::MaxDownloadCountPrefix.group);
    // An unset counter reads as 1, and every fetch, each redirect hop included, adds one. Starts 1
    // to MaxDownloadStarts go ahead. The next start returns without any signal.
    const int started = readSetting(group, counterKey, 1).toInt();
    if (started > MaxDownloadStarts)
        return;
    writeSetting(group, counterKey, started + 1);
    m_startTime = QDateTime::currentSecsSinceEpoch();

    // The old reply is disconnected before it is aborted, so its finished signal never reaches
    // onReplyFinished.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    m_finished = false;
    m_total = 0;
    QString why;
    // The folder must be private before any file in it is touched.
    if (!ensurePrivateFolder(m_downloadDir.path(), &why)) {
        qWarning("Update download refused: %s", qPrintable(why));
        emit downloadFailed(m_urlId);
        return;
    }
    // Leftovers are removed so that the appending writes in saveFile start from an empty part
    // file.
    removeFiles();
    m_reply = m_manager->get(request(url));

    // Each lambda captures its own reply, so it can tell when m_reply has moved on to a newer one.
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        if (reply == m_reply)
            updateProgress(received, total);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onReplyFinished(reply); });
}

void Downloader::followRedirect(const QUrl &from, const QUrl &target)
{
    // Resolving allows relative targets. fetch counts the hop as a new start.
    const QUrl next = from.resolved(target);
    if (!isAllowedRedirect(from, next)) {
        fail("the installer redirects to an address that is not secure");
        return;
    }
    fetch(next);
}

void Downloader::updateProgress(qlonglong received, qlonglong total)
{
    // A known total sends the bytes to saveFile. An unknown total (0 or -1) with body bytes fails
    // at once, unless the reply is a redirect.
    if (total > 0) {
        saveFile(received, total);
        return;
    }
    // A body without a length never becomes a finished installer; stop it
    // before it piles up in memory. Redirects are followed when they end.
    if (received > 0 && !m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl().isValid())
        fail("the installer was sent without a length");
}

void Downloader::saveFile(qlonglong received, qlonglong total)
{
    // After completion or an error, later progress reports are ignored.
    if (!m_reply || m_finished || m_reply->error() != QNetworkReply::NoError)
        return;
    const QUrl target = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (target.isValid()) {
        // A redirect counts as a new download.
        followRedirect(m_reply->url(), target);
        return;
    }
    // received above total means the server sent more than it announced.
    if (total > MaxInstallerBytes || received > total) {
        fail("the installer is larger than any installer may be");
        return;
    }
    // Checked again before each write, since the folder may change while the download runs.
    if (!isPrivateFolder(m_downloadDir.path())) {
        fail("the update folder is no longer a private folder");
        return;
    }

    // readAll takes only the bytes that arrived since the last report, and they are appended.
    const QByteArray data = m_reply->readAll();
    QFile part(partPath());
    if (!part.open(QIODevice::WriteOnly | QIODevice::Append) || part.write(data) != data.size() || !part.flush()) {
        // A full disk or a folder we may not write: no partial file counts.
        fail("the installer could not be written");
        return;
    }
    part.close();
    // For example, with total 1000, chunks of 400 and 600 bring received to 1000. The download is
    // then marked finished and m_total becomes 1000.
    if (received >= total && total > 0) {
        m_finished = true;
        m_total = total;
    }
}

void Downloader::onReplyFinished(QNetworkReply *reply)
{
    // Replies that are no longer current are ignored.
    if (reply != m_reply)
        return;
    if (reply->error() != QNetworkReply::NoError) {
        fail("the download stopped");
        return;
    }
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (target.isValid()) {
        followRedirect(reply->url(), target);
        return;
    }
    if (!m_finished) {
        // Without a length, or shorter than announced: never a finished installer.
        fail("the download ended before the installer was complete");
        return;
    }
    m_reply->deleteLater();
    m_reply = nullptr;
    if (!isPrivateFolder(m_downloadDir.path())) {
        fail("the update folder is no longer a private folder");
        return;
    }
    // QFile::rename does not overwrite, so an older installer is removed first.
    QFile::remove(finalPath());
    if (!QFile::rename(partPath(), finalPath())) {
        fail("the installer could not be renamed");
        return;
    }
    const QUrl signature = UpdatePlatform::signatureUrl(m_installerUrl);
    // An empty signature address means there is no signature to fetch.
    if (signature.isEmpty())
        completeDownload();
    else
        fetchSignature(signature, MaxSignatureRedirects);
}

void Downloader::fetchSignature(const QUrl &url, int redirectsLeft)
{
    if (!isAllowedUpdateUrl(url)) {
        fail("the installer's signature is not at a secure address");
        return;
    }
    m_signatureReply = m_manager->get(request(url));
    QNetworkReply *reply = m_signatureReply;
    // A signature that grows beyond MaxSignatureFileSize is aborted, and its finished handler then
    // fails the download.
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
        if (received > MaxSignatureFileSize)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, redirectsLeft] { onSignatureFinished(reply, redirectsLeft); });
}

void Downloader::onSignatureFinished(QNetworkReply *reply, int redirectsLeft)
{
    // Every signature reply is freed, stale ones included.
    reply->deleteLater();
    if (reply != m_signatureReply)
        return;
    m_signatureReply = nullptr;
    if (reply->error() != QNetworkReply::NoError) {
        fail("the installer's signature could not be fetched");
        return;
    }
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (target.isValid()) {
        const QUrl next = reply->url().resolved(target);
        // Starting from MaxSignatureRedirects, each hop passes on one fewer. After five redirects,
        // a sixth fails.
        if (redirectsLeft > 0 && isAllowedRedirect(reply->url(), next))
            fetchSignature(next, redirectsLeft - 1);
        else
            fail("the installer's signature redirects too often or to an address that is not secure");
        return;
    }
    QFile file(UpdatePlatform::signaturePath(finalPath()));
    // Reading one byte more than the limit is what makes an oversized signature detectable in the
    // test below.
    const QByteArray signature = reply->read(MaxSignatureFileSize + 1);
    if (signature.size() > MaxSignatureFileSize || !isPrivateFolder(m_downloadDir.path()) ||
        !file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(signature) != signature.size()) {
        fail("the installer's signature could not be stored");
        return;
    }
    file.close();
    completeDownload();
}

void Downloader::completeDownload()
{
    // The installer must pass UpdatePlatform::isTrusted for m_version before it is announced or
    // recorded.
    if (!UpdatePlatform::isTrusted(finalPath(), m_version)) {
        fail("the installer failed its signature check");
        return;
    }
    // The file name and size are stored in settings only after the signal.
    emit downloadFinished(m_urlId, finalPath());
    writeSetting(Keys::LastVersionFileName, m_fileName);
    writeSetting(Keys::LastVersionSize, qlonglong(m_total));
    QFile::remove(partPath());
    installUpdate();
}

// Logs the reason with the file name, stops the current installer reply, deletes the files and
// emits downloadFailed.
void Downloader::fail(const char *why)
{
    qWarning("Update download of %s failed: %s", qPrintable(m_fileName), why);
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    m_finished = false;
    removeFiles();
    emit downloadFailed(m_urlId);
}

void Downloader::removeFiles()
{
    // Never through a folder that is not ours: its names may lead elsewhere.
    if (!isPrivateFolder(m_downloadDir.path()))
        return;
    QFile::remove(partPath());
    QFile::remove(finalPath());
    QFile::remove(UpdatePlatform::signaturePath(finalPath()));
}

void Downloader::installUpdate()
{
    if (m_customInstall)
        return;
    // With custom procedures the caller installs. Otherwise the user is asked, and a start failure
    // is reported along with its reason.
    if (!askToInstallUpdate(true) || m_customInstall || m_fileName.isEmpty())
        return;
    QString why;
    if (!UpdatePlatform::startInstaller(finalPath(), m_version, &why))
        reportInstallerNotStarted(finalPath(), why);
}

void Downloader::openDownload()
{
    // Starts the installer without asking, and its result is not reported.
    if (!m_fileName.isEmpty())
        UpdatePlatform::startInstaller(finalPath(), m_version);
}
