#pragma once

#include <QObject>

#include <chrono>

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

    // The rate limit's clock. Monotonic: a wall clock set back would hold
    // every notification until it caught up again.
    using Clock = std::chrono::steady_clock;

public slots:
    // text: a JSON object with "icon", "title" and "content"; the whole text
    // identifies the message when the pop-up is clicked.
    void showNotification(const QString &text);
    void openFile(const QString &fileKey);
    // The web app's unread count as decimal text; below 1 the tray turns normal.
    void messageCount(const QString &count);

protected:
    virtual Clock::time_point currentTime() const;

private:
    QWebEnginePage *m_page;
    Clock::time_point lastNotification;
};
