#pragma once

#include <QObject>

class QWebEnginePage;

// "khscreenshot" in the page: lets the web app start a screen capture.
class screenshotscript : public QObject
{
    Q_OBJECT

public:
    explicit screenshotscript(QWebEnginePage *page);

public slots:
    void startScreenShot();

private:
    QWebEnginePage *m_page;
};
