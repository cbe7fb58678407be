#pragma once

#include "bridge/nativeapi.h"
#include "bridge/screenshotscript.h"
#include "bridge/webscriptextension.h"
#include "passwords/webautofill.h"

#include "downloads/downloadrequest.h"
#include "shell/enginepage.h"

class QAuthenticator;

// The client's page: where links go, which permissions are granted, and the
// hand-off of downloads, proxy logins and cookies to their owners.
class WebPage : public EnginePage
{
    Q_OBJECT

public:
    WebPage(QWebEngineProfile *profile, QObject *parent);

    // "Save image as" marks the next download as the image to save.
    static void setSaveImagePending(bool pending);
    static bool isSaveImagePending();

    QString hoveredLink() const { return m_hoveredLink; }

signals:
    // A main-frame navigation was refused (by the client or by the engine)
    // before any had been accepted: a page opened as a new window for an
    // address the client does not show (or hands to the system's browser)
    // would stay empty.
    void firstNavigationRefused();

public slots:
    void webFeaturePermissionRequested(const QUrl &origin, QWebEnginePage::Feature feature);
    void downloadfile(DownloadRequest *download);
    void pageLoadFinished(bool ok);
    void linkHoveredLoad(const QString &url);
    void proxyAuthenticationRequired(const QUrl &requestUrl, QAuthenticator *auth, const QString &proxyHost);

protected:
    QWebEnginePage *createWindow(WebWindowType type) override;
    bool allowCertificateError(const QUrl &url, const QString &description) override;
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    void saveImage(DownloadRequest *download);
    bool navigationAllowed(const QUrl &url, NavigationType type, bool isMainFrame);

    QString m_hoveredLink;
    bool m_acceptedMainFrameNavigation = false;

    // Published to the web app on the page's own channel; they live as long
    // as the page.
    WebScriptExtension m_scriptExtension{this};
    screenshotscript m_screenshot{this};
    WebAutoFill m_autoFill;
    NativeAPI m_nativeApi{this};
};
