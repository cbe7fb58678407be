#pragma once

#include <QWebEnginePage>

class QWebEngineCertificateError;

// The engine's page, with what Qt 5 and Qt 6 offer in different ways put in
// one way: the view that shows the page, and the question that a certificate
// error asks (a virtual function in Qt 5, a signal in Qt 6).
class EnginePage : public QWebEnginePage
{
    Q_OBJECT

public:
    EnginePage(QWebEngineProfile *profile, QObject *parent);

    // The widget that shows this page, or null.
    QWidget *shownIn() const;

protected:
    // An error that the user may override: whether to load anyway. Errors
    // that cannot be overridden are refused without asking.
    virtual bool allowCertificateError(const QUrl &url, const QString &description) = 0;

#if QT_VERSION_MAJOR < 6
    bool certificateError(const QWebEngineCertificateError &error) override;
#endif
};
