/*
 * Checks the appcast for a newer release and offers it in an AppcastUpdateWindow. CheckForUpdates
 * validates the application settings and starts the feed download. The feed is fetched with manual
 * redirects, each hop checked by isAllowedRedirect, and a size cap. When the last reply finishes,
 * its body goes through AppcastParser and evaluateItem, which builds an AvailableUpdate and opens
 * the window. The window's buttons come back as SkipUpdate, RemindMeLater and
 * UpdateInstallationConfirmed. m_reply marks the one live download, and m_silent decides whether
 * messages appear. checkFinished is emitted once per check, by the hop that ends it.
 */
#include "update/appcastupdater.h"

#include "app/messagebox.h"
#include "app/qtfolders.h"
#include "settings/buildconfig.h"
#include "update/appcastupdatewindow.h"
#include "update/availableupdate.h"
#include "update/ignoredversions.h"
#include "update/updatefeed.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTranslator>

namespace
{

constexpr char ProductName[] = "Kestrelhub";
constexpr char TranslationPrefix[] = "appcast_";
constexpr char FeedContentType[] = "application/xml";
constexpr char HttpPrefix[] = "http://";
constexpr char HttpsPrefix[] = "https://";

QString runningVersion()
{
    return QCoreApplication::applicationVersion();
}

} // namespace

// The single instance is created on first use and parented to the application object, so it is
// deleted with it. The second null test under the mutex keeps two racing first callers from
// creating two instances.
AppcastUpdater *AppcastUpdater::Instance()
{
    static QMutex mutex;
    static AppcastUpdater *instance = nullptr;
    if (!instance) {
        QMutexLocker lock(&mutex);
        if (!instance) {
            instance = new AppcastUpdater;
            instance->setParent(QCoreApplication::instance());
        }
    }
    return instance;
}

// Loads the translation named from the prefix and the system locale, for example appcast_de_DE for
// de_DE, from the Qt translations folder. The translator is installed only if it loads; otherwise
// it is deleted at once.
AppcastUpdater::AppcastUpdater() : m_manager(new QNetworkAccessManager(this))
{
    auto *translator = new QTranslator(this);
    if (translator->load(QLatin1String(TranslationPrefix) + QLocale::system().name(),
                         QtFolders::translations()))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

AvailableUpdate *AppcastUpdater::proposedUpdate() const
{
    return m_proposedUpdate;
}

AppcastUpdateWindow *AppcastUpdater::updateWindow() const
{
    return m_updateWindow;
}

void AppcastUpdater::setFeedURL(const QUrl &url)
{
    m_feedURL = url;
}

// Like CheckForUpdatesSilent, this runs a silent check. Errors and "no updates" messages stay
// hidden.
bool AppcastUpdater::CheckForUpdates()
{
    return CheckForUpdates(true);
}

bool AppcastUpdater::CheckForUpdatesSilent()
{
    return CheckForUpdates(true);
}

bool AppcastUpdater::CheckForUpdatesNotSilent()
{
    // Marks the check as user-started. IgnoredVersions then receives true, and the window is shown
    // without its skip and remind buttons.
    m_userCheck = true;
    return CheckForUpdates(false);
}

bool AppcastUpdater::CheckForUpdates(bool silent)
{
    // Configuration errors return false without starting a download or emitting checkFinished. A
    // missing application name or version is filled in with a warning instead.
    if (m_feedURL.isEmpty()) {
        qCritical("Please set feed URL via setFeedURL() before calling CheckForUpdates().");
        return false;
    }
    m_silent = silent;
    if (QCoreApplication::organizationName().isEmpty()) {
        qCritical("QApplication::organizationName is not set. Please do that.");
        return false;
    }
    if (QCoreApplication::organizationDomain().isEmpty()) {
        qCritical("QApplication::organizationDomain is not set. Please do that.");
        return false;
    }
    if (QCoreApplication::applicationName().isEmpty()) {
        qWarning("QApplication::applicationName is not set, setting it to '%s'", ProductName);
        QCoreApplication::setApplicationName(QLatin1String(ProductName));
    }
    if (QCoreApplication::applicationVersion().isEmpty()) {
        qWarning("QApplication::applicationVersion is not set, setting it to '%s'", KH_APP_VERSION);
        QCoreApplication::setApplicationVersion(QLatin1String(KH_APP_VERSION));
    }
    // abort() can report finished right away. m_aborting makes httpFeedDownloadFinished ignore
    // that report, so the old reply neither shows a message nor ends the new check.
    if (m_reply) {
        m_aborting = true;
        m_reply->abort();
        m_aborting = false;
    }
    // The redirect budget is per check, not per hop.
    m_redirectsLeft = MaxRedirects;
    startDownloadFeed(m_feedURL);
    return true;
}

void AppcastUpdater::startDownloadFeed(const QUrl &url)
{
    // Reset for every hop, so the body of a redirect response never mixes with the feed that
    // follows it.
    m_parser.clear();
    m_bytesRead = 0;
    m_tooLarge = false;
    if (!isAllowedUpdateUrl(url)) {
        showErrorMessage(tr("Feed download failed: %1.").arg(tr("the address is not secure")));
        emit checkFinished();
        return;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QLatin1String(FeedContentType));
    request.setHeader(QNetworkRequest::UserAgentHeader, QCoreApplication::applicationName());
    // Redirects are not followed by Qt. httpFeedDownloadFinished checks each target before
    // fetching it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &AppcastUpdater::httpFeedReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &AppcastUpdater::httpFeedUpdateDataReadProgress);
    connect(m_reply, &QNetworkReply::finished, this, &AppcastUpdater::httpFeedDownloadFinished);
}

// Replies other than the current one, and data after the limit was hit, are dropped. The running
// total allows exactly MaxFeedBytes: one byte more aborts the reply, and the finished handler then
// reports the size.
void AppcastUpdater::httpFeedReadyRead()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || reply != m_reply || m_tooLarge)
        return;
    const QByteArray data = reply->readAll();
    m_bytesRead += data.size();
    if (m_bytesRead > MaxFeedBytes) {
        m_tooLarge = true;
        reply->abort();
        return;
    }
    m_parser.addData(data);
}

void AppcastUpdater::httpFeedUpdateDataReadProgress(qint64 bytesRead, qint64 totalBytes)
{
    Q_UNUSED(bytesRead)
    Q_UNUSED(totalBytes)
}

void AppcastUpdater::httpFeedDownloadFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    // Every finished reply is scheduled for deletion, including stale ones. The pointer stays
    // usable until control returns to the event loop.
    reply->deleteLater();
    if (m_aborting || reply != m_reply)
        return;
    // Cleared before anything here can start the next hop, which assigns a new reply.
    m_reply = nullptr;
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    // The size check comes first because the abort in httpFeedReadyRead leaves the reply in an
    // error state.
    if (m_tooLarge) {
        showErrorMessage(tr("Feed download failed: %1.").arg(tr("the feed is too large")));
    } else if (reply->error() == QNetworkReply::NoError && target.isValid()) {
        // The post-decrement lets MaxRedirects hops through. Starting at 10, the tenth redirect
        // sees 1 and is followed, and the eleventh sees 0 and fails.
        if (m_redirectsLeft-- <= 0) {
            showErrorMessage(tr("Feed download failed: %1.").arg(tr("too many redirects")));
        } else {
            // A moved feed is read from its new address from now on.
            const QUrl next = m_feedURL.resolved(target);
            if (isAllowedRedirect(m_feedURL, next)) {
                m_feedURL = next;
                // Returns without checkFinished; the final hop emits it.
                startDownloadFeed(m_feedURL);
                return;
            }
            showErrorMessage(tr("Feed download failed: %1.").arg(tr("the address is not secure")));
        }
    } else if (reply->error() == QNetworkReply::NoError) {
        xmlParseFeed();
    } else {
        showErrorMessage(tr("Feed download failed: %1.").arg(reply->errorString()));
    }
    emit checkFinished();
}

bool AppcastUpdater::xmlParseFeed()
{
    // Item goes on to evaluateItem. Error shows the reader's line and text. NoItem, including a
    // feed cut short, falls through to "No updates were found."
    switch (m_parser.parse()) {
    case AppcastParser::Result::Item:
        return evaluateItem(m_parser.item());
    case AppcastParser::Result::Error:
        showErrorMessage(
            tr("Feed parsing failed: %1 %2.").arg(QString::number(m_parser.errorLine()), m_parser.errorText()));
        return false;
    case AppcastParser::Result::NoItem:
        break;
    }
    showInformationMessage(tr("No updates were found."));
    return true;
}

bool AppcastUpdater::evaluateItem(const AppcastItem &item)
{
    // A plain prefix test, so the scheme must be written in lower case.
    if (!item.link.startsWith(QLatin1String(HttpPrefix)) && !item.link.startsWith(QLatin1String(HttpsPrefix))) {
        showErrorMessage(tr("Feed error: invalid \"release notes\" link"));
        return false;
    }
    // The window's OK hands the enclosure to the browser, so it must be a web address.
    if (item.enclosureUrl.isEmpty() || item.enclosureVersion.isEmpty() || item.enclosurePlatform.isEmpty() ||
        !isWebUrl(QUrl(item.enclosureUrl))) {
        showErrorMessage(tr("Feed error: invalid \"enclosure\" with the download link"));
        return false;
    }
    // A version the user does not want is reported exactly like an empty feed.
    if (IgnoredVersions::IsVersionUnwanted(item.enclosureVersion, m_userCheck)) {
        showInformationMessage(tr("No updates were found."));
        return true;
    }

    // Only one proposed update exists at a time. Deleting through the QPointer is harmless when
    // none exists yet.
    delete m_proposedUpdate;
    m_proposedUpdate = new AvailableUpdate(this);
    m_proposedUpdate->setTitle(item.title);
    m_proposedUpdate->setReleaseNotes(item.releaseNotes);
    m_proposedUpdate->setPubDate(item.pubDate);
    m_proposedUpdate->setEnclosureUrl(QUrl(item.enclosureUrl));
    m_proposedUpdate->setEnclosureVersion(item.enclosureVersion);
    m_proposedUpdate->setEnclosurePlatform(item.enclosurePlatform);
    m_proposedUpdate->setEnclosureLength(item.enclosureLength);
    m_proposedUpdate->setEnclosureType(item.enclosureType);

    // Any window from an earlier check is closed before the new one replaces it.
    closeUpdateWindow();
    // The window has no parent and deletes itself on close, so m_updateWindow turns null by itself
    // if the user closes it.
    m_updateWindow = new AppcastUpdateWindow;
    connect(m_updateWindow, &AppcastUpdateWindow::skipRequested, this, &AppcastUpdater::SkipUpdate);
    connect(m_updateWindow, &AppcastUpdateWindow::remindRequested, this, &AppcastUpdater::RemindMeLater);
    connect(m_updateWindow, &AppcastUpdateWindow::installRequested, this, &AppcastUpdater::UpdateInstallationConfirmed);
    m_updateWindow->UpdateWindowWithCurrentProposedUpdate(*m_proposedUpdate);
    if (m_userCheck)
        m_updateWindow->hideSkipAndRemindButtons();
    m_updateWindow->show();
    return true;
}

// Forgets the window even if it refuses to close.
void AppcastUpdater::closeUpdateWindow()
{
    if (m_updateWindow && !m_updateWindow->close())
        qWarning("Update window didn't close, leaking memory from now on");
    m_updateWindow = nullptr;
}

void AppcastUpdater::SkipUpdate()
{
    if (!m_proposedUpdate) {
        qWarning("Proposed update is NULL (shouldn't be at this point)");
        return;
    }
    // Records the version through IgnoredVersions, then closes the window.
    IgnoredVersions::SkipVersion(m_proposedUpdate->getEnclosureVersion());
    closeUpdateWindow();
}

void AppcastUpdater::RemindMeLater()
{
    closeUpdateWindow();
}

void AppcastUpdater::UpdateInstallationConfirmed()
{
    if (!m_proposedUpdate) {
        qWarning("Proposed update is NULL (shouldn't be at this point)");
        return;
    }
    const QUrl url = m_proposedUpdate->getEnclosureUrl();
    // If the address is not a web address or the browser cannot be opened, the window stays open
    // so the user can retry. The error is shown even in a silent check, because the user pressed
    // the button.
    if (isWebUrl(url) && QDesktopServices::openUrl(url))
        closeUpdateWindow();
    else
        showErrorMessage(tr("Unable to open this link in a browser. Please do it manually."), true);
}

void AppcastUpdater::UpdateInstallationNotConfirmed() {}

void AppcastUpdater::showErrorMessage(const QString &message, bool showEvenInSilentMode)
{
    // In a silent check only messages passed true here are shown.
    if (m_silent && !showEvenInSilentMode)
        return;
    QMessageBox box(QMessageBox::Critical, QString(), tr("Error"), QMessageBox::Ok);
    box.setInformativeText(message);
    MessageBox::exec(box);
}

void AppcastUpdater::showInformationMessage(const QString &message, bool showEvenInSilentMode)
{
    if (m_silent && !showEvenInSilentMode)
        return;
    // The headline names the running version, for example "Now version is 1.5", and the message
    // goes below it.
    QMessageBox box(QMessageBox::Information, QString(), tr("Now version is %1").arg(runningVersion()),
                    QMessageBox::Ok);
    box.setInformativeText(message);
    MessageBox::exec(box);
}
