#include "shell/enginepage.h"

#include <QWebEngineCertificateError>
#include <QWebEngineView>

EnginePage::EnginePage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent)
{
    connect(this, &QWebEnginePage::certificateError, this, [this](QWebEngineCertificateError error) {
        // The answer waits for the user; the engine holds the load until then.
        error.defer();
        if (error.isOverridable() && allowCertificateError(error.url(), error.description()))
            error.acceptCertificate();
        else
            error.rejectCertificate();
    });
}

QWidget *EnginePage::shownIn() const
{
    return QWebEngineView::forPage(this);
}
