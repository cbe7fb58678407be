/*
 * On Qt 5 the page knows its own view, and certificate errors are answered at once through the
 * overridden virtual function.
 */
#include "shell/enginepage.h"

#include <QWebEngineCertificateError>
#include <QWebEngineView>

EnginePage::EnginePage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent) {}

QWidget *EnginePage::shownIn() const
{
    return view();
}

bool EnginePage::certificateError(const QWebEngineCertificateError &error)
{
    return error.isOverridable() && allowCertificateError(error.url(), error.errorDescription());
}
