/*
 * Gives each client page its script channel and answers the engine's requests: permissions,
 * downloads, proxy logins, new windows, certificate errors and navigations. The page publishes
 * four bridge objects on its own QWebChannel and connects its engine signals to the slots below. A
 * process-wide flag lets the view mark the next download as a "Save image as" target. The hovered
 * link is remembered for createWindow, which gets no target address. m_acceptedMainFrameNavigation
 * records whether any main-frame load was let through, so a page refused from the start can report
 * it with firstNavigationRefused.
 */
#include "shell/webpage.h"

#include "app/messagebox.h"
#include "app/webapplication.h"
#include "downloads/downloadmanager.h"
#include "bridge/channelnames.h"
#include "passwords/autofill.h"
#include "shell/linkpolicy.h"
#include "shell/mainwindow.h"
#include "shell/popmanager.h"
#include "shell/tabwidget.h"
#include "shell/webview.h"
#include "ui_proxydialog.h"

#include <QAuthenticator>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStyle>
#include <QWebChannel>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace {

// Shared by every page, not kept per page. It is set just before the view triggers the image
// download and cleared by saveImage, so only the download that follows goes to the save dialog.
bool saveImagePending = false;

// Matches the three capture features: audio, video, or both. Every other feature gets no answer
// from webFeaturePermissionRequested.
bool isMediaCapture(QWebEnginePage::Feature feature)
{
    return feature == QWebEnginePage::MediaAudioCapture || feature == QWebEnginePage::MediaVideoCapture ||
           feature == QWebEnginePage::MediaAudioVideoCapture;
}

} // namespace

// m_autoFill gets a null store when there is no application object; pageLoadFinished then skips
// filling.
WebPage::WebPage(QWebEngineProfile *profile, QObject *parent)
    : EnginePage(profile, parent), m_autoFill(this, khApp ? khApp->autoFill() : nullptr)
{
    // The channel is parented to the page, so it goes with it. Page scripts reach each object only
    // under the name from ChannelNames it is registered with.
    auto *channel = new QWebChannel(this);
    channel->registerObject(QLatin1String(ChannelNames::ScriptExtension), &m_scriptExtension);
    channel->registerObject(QLatin1String(ChannelNames::Screenshot), &m_screenshot);
    channel->registerObject(QLatin1String(ChannelNames::AutoFill), &m_autoFill);
    channel->registerObject(QLatin1String(ChannelNames::NativeApi), &m_nativeApi);
    setWebChannel(channel);

    connect(this, &QWebEnginePage::featurePermissionRequested, this, &WebPage::webFeaturePermissionRequested);
    connect(this, &QWebEnginePage::loadFinished, this, &WebPage::pageLoadFinished);
    connect(this, &QWebEnginePage::linkHovered, this, &WebPage::linkHoveredLoad);
    // The profile's signal reaches every page for every download; downloadfile keeps only its own.
    connect(profile, &QWebEngineProfile::downloadRequested, this, &WebPage::downloadfile);
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this, &WebPage::proxyAuthenticationRequired);
    // The engine itself refuses some addresses without asking (an unknown
    // scheme opened by script); the load then fails before any was accepted.
    connect(this, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!ok && !m_acceptedMainFrameNavigation)
            emit firstNavigationRefused();
    });

    // Every page shares the profile's store; one connection is enough.
    QWebEngineCookieStore *cookies = profile->cookieStore();
    // Each page runs this constructor, but the store is shared. Without UniqueConnection,
    // AddCookie would run once per opened page for each cookie. loadAllCookies then emits
    // cookieAdded for each stored cookie, so the application also sees cookies saved earlier.
    connect(cookies, &QWebEngineCookieStore::cookieAdded, khApp, &WebApplication::AddCookie, Qt::UniqueConnection);
    cookies->loadAllCookies();
}

void WebPage::setSaveImagePending(bool pending)
{
    saveImagePending = pending;
}

bool WebPage::isSaveImagePending()
{
    return saveImagePending;
}

void WebPage::webFeaturePermissionRequested(const QUrl &origin, QWebEnginePage::Feature feature)
{
    if (!isMediaCapture(feature))
        return; // other features stay unanswered
    // The service's own pages may use camera and microphone without asking;
    // any other site has to be allowed by the user.
    bool granted = LinkPolicy::isServiceOrigin(origin);
    if (!granted) {
        // The origin is escaped because the message box may render rich text. RemoveUserInfo drops
        // any "user:password@" part from what is shown.
        const QString text = tr("%1 wants to use your camera or microphone. Allow it?")
                                 .arg(origin.toDisplayString(QUrl::RemoveUserInfo).toHtmlEscaped());
        // The dialog sits over the window that shows this page, if any. No is the default, so
        // pressing Enter denies.
        granted = MessageBox::question(shownIn() ? shownIn()->window() : nullptr, tr("Permission Request"), text,
                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                                       MessageBox::TrustDecision) == QMessageBox::Yes;
    }
    // Nothing is remembered here, so a later request for the same origin asks again.
    setFeaturePermission(origin, feature,
                         granted ? QWebEnginePage::PermissionGrantedByUser : QWebEnginePage::PermissionDeniedByUser);
}

void WebPage::downloadfile(DownloadRequest *download)
{
    // The profile is shared by every page; each page takes only its own.
    if (download->page() != this)
        return;
    // With the flag set, this download is the image chosen in the context menu rather than a
    // regular download.
    if (saveImagePending) {
        saveImage(download);
        return;
    }
    khApp->downloadManager()->download(download);
}

void WebPage::saveImage(DownloadRequest *download)
{
    // Cleared before the dialog opens, so a cancelled dialog still leaves the next download as a
    // regular one.
    saveImagePending = false;
    // fileName() keeps only the last part of the suggested name, so "a/b/pic.png" becomes
    // "<Desktop>/pic.png".
    const QString proposal = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QLatin1Char('/') +
                             QFileInfo(download->suggestedFileName()).fileName();
    const QString path = QFileDialog::getSaveFileName(khApp->mainWindow(), tr("Save image as..."), proposal);
    // An empty path means the user closed the dialog; the download is cancelled rather than left
    // pending.
    if (path.isEmpty()) {
        download->cancel();
        return;
    }
    const QFileInfo target(path);
    // The request takes the folder and the name separately; accept comes only after both are set.
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    download->accept();
}

void WebPage::pageLoadFinished(bool ok)
{
    Q_UNUSED(ok) // a page that failed to load may still show a form
    if (AutoFill *autoFill = m_autoFill.autoFill())
        autoFill->fillPage(this, url());
}

void WebPage::linkHoveredLoad(const QString &url)
{
    m_hoveredLink = url;
}

void WebPage::proxyAuthenticationRequired(const QUrl &requestUrl, QAuthenticator *auth, const QString &proxyHost)
{
    Q_UNUSED(requestUrl)
    QDialog dialog(khApp->mainWindow());
    dialog.setModal(true);
    dialog.setWindowFlags(dialog.windowFlags() | Qt::Sheet);
    Ui::ProxyDialog form;
    form.setupUi(&dialog);
    // The label's text is cleared so that the pixmap shows.
    form.iconLabel->setText(QString());
    form.iconLabel->setPixmap(dialog.style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, &dialog).pixmap(32, 32));
    form.introLabel->setText(tr("Connect to proxy \"%1\" using:").arg(proxyHost.toHtmlEscaped()));
    form.introLabel->setWordWrap(true);
    if (dialog.exec() == QDialog::Accepted) {
        // The typed credentials go to the engine's authenticator as entered; nothing is stored.
        auth->setUser(form.userNameLineEdit->text());
        auth->setPassword(form.passwordLineEdit->text());
    } else {
        *auth = QAuthenticator(); // an empty authenticator cancels the request
    }
}

// The engine does not pass the target address here, so the last hovered link stands in for it. A
// null return creates no page, and the engine drops the open.
QWebEnginePage *WebPage::createWindow(WebWindowType type)
{
    const QUrl target(m_hoveredLink);
    if (LinkPolicy::hasBrowserMarker(target)) {
        LinkPolicy::openExternally(target);
        return nullptr;
    }
    // A tab is opened only when the main window and its tab widget exist. Every other request, or
    // a tab request without them, gets a PopManager window.
    if (type == WebBrowserTab) {
        MainWindow *window = khApp->mainWindow();
        if (window && window->tabWidget())
            return window->tabWidget()->createTab(true)->page();
    }
    auto *popup = new PopManager;
    return popup->currentWebView()->page();
}

bool WebPage::allowCertificateError(const QUrl &url, const QString &description)
{
    // Never accepted silently: only the user can let an untrusted site load.
    const QString text = tr("The certificate of %1 is not trusted: %2\nDo you want to continue anyway?")
                             .arg(url.host(), description);
    // The dialog shows only the host and the engine's description. No is the default.
    return MessageBox::question(shownIn() ? shownIn()->window() : nullptr, tr("Certificate Error"), text,
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                                MessageBox::TrustDecision) == QMessageBox::Yes;
}

// Only main-frame navigations touch the flag. After one is accepted, later refusals no longer emit
// firstNavigationRefused.
bool WebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    const bool accepted = navigationAllowed(url, type, isMainFrame);
    if (isMainFrame) {
        if (accepted)
            m_acceptedMainFrameNavigation = true;
        else if (!m_acceptedMainFrameNavigation)
            emit firstNavigationRefused();
    }
    return accepted;
}

bool WebPage::navigationAllowed(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // A link with the browser marker goes to the system without the marker, and this page stays
    // where it is.
    if (LinkPolicy::hasBrowserMarker(url)) {
        LinkPolicy::openExternally(LinkPolicy::withoutBrowserMarker(url));
        return false;
    }
    // The engine hands links with schemes it cannot show to the system;
    // only mail links may go there.
    const QString scheme = url.scheme().toLower();
    if (!LinkPolicy::isEngineScheme(scheme) && scheme != QLatin1String("mailto")) {
        if (scheme != QLatin1String("file") || type != NavigationTypeTyped) {
            qWarning("Refused a navigation to %s", qPrintable(url.toDisplayString()));
            return false;
        }
    }
    // What passes these checks is left to the engine's own decision.
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}
