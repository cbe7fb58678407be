#pragma once

#include <QObject>
#include <QPointer>

class AutoFill;
class QWebEnginePage;

// The page's "khautoFill" object: its capture script reports submitted logins
// here. Unlike the page's other objects it serves every site, but each page
// only for its own server.
class WebAutoFill : public QObject
{
    Q_OBJECT

public:
    WebAutoFill(QWebEnginePage *page, AutoFill *autoFill);

    // The controller that saves for this page and fills it; null without one.
    AutoFill *autoFill() const;

public slots:
    void formSubmitted(const QString &frameUrl, const QString &username, const QString &password,
                       const QByteArray &data);

private:
    QWebEnginePage *m_page;
    QPointer<AutoFill> m_autoFill;
};
