#pragma once

#include <QDateTime>
#include <QObject>

class QWebEnginePage;

// "WebExtensionWin10" in the page: new-message notifications, the unread
// count, and opening files the client downloaded for the web app.
class WebScriptExtension : public QObject
{
    Q_OBJECT

public:
    explicit WebScriptExtension(QWebEnginePage *page);

    // At most one notification per this interval is shown.
    static constexpr int NotificationIntervalMs = 1500;

public slots:
    // text: a JSON object with "icon", "title" and "content"; the whole text
    // identifies the message when the pop-up is clicked.
    void showNotification(const QString &text);
    void openFile(const QString &fileKey);
    // The web app's unread count as decimal text; below 1 the tray turns normal.
    void messageCount(const QString &count);

protected:
    // The clock of the rate limit.
    virtual QDateTime currentTime() const;

private:
    QWebEnginePage *m_page;
    QDateTime lastNotification;
};
