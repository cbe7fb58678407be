#pragma once

#include <QObject>

class QWebEnginePage;

// "nativeAPI" in the page: the client's version, its diagnostic log, and a way
// to open an address in the system's browser.
class NativeAPI : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString gdInfo READ gdInfo CONSTANT)

public:
    explicit NativeAPI(QWebEnginePage *page);

    QString version() const;
    // Empty for a page that is not the service's.
    QString gdInfo() const;

public slots:
    // Only http, https and mailto addresses leave the client.
    void openUrl(const QString &url);

private:
    QWebEnginePage *m_page;
};
