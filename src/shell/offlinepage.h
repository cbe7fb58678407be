#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

class QLabel;
class QPushButton;
class WebView;

// The words for a failure that means the service cannot be reached (no
// network, name not resolved, refused, timed out, proxy failure); empty for
// any other error, which the page itself explains.
QString offlineErrorText(QNetworkReply::NetworkError error);

// The pause before the given retry (0 for the first): 2 s, doubling, at most 60 s.
int reconnectDelayMs(int attempt);

// What a view of the service shows in place of the engine's error page when
// the service cannot be reached. It asks the service again by itself, with
// growing pauses and at once when the system's network comes back, and loads
// the address the user was on as soon as the service answers.
class OfflinePage : public QWidget
{
    Q_OBJECT

public:
    explicit OfflinePage(WebView *view);

    // The view's page, if one was made for it.
    static OfflinePage *of(QWidget *view);

    QUrl address() const { return m_address; }
    QString errorText() const;
    // Pauses since the last successful load; the next retry waits for reconnectDelayMs(attempts()).
    int attempts() const { return m_attempt; }
    bool isRetryScheduled() const { return m_retryTimer.isActive(); }

public slots:
    void retryNow();
    void networkOnlineChanged(bool online);

signals:
    void shownChanged(bool shown);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadFinished(bool ok);
    void probe();
    void probeFinished(QNetworkReply *reply, bool timedOut);
    void showOffline(const QString &reason);
    void hideOffline();
    void scheduleRetry();
    void watchNetwork();
    void updateCountdown();
    void showWindowTitle();
    void place();

    QPointer<WebView> m_view;
    QUrl m_address;
    int m_attempt = 0;
    // Set while the load after a successful probe runs.
    bool m_reloading = false;
    QNetworkAccessManager *m_network = nullptr;
    bool m_watchingNetwork = false;
    QPointer<QNetworkReply> m_probe;
    QTimer m_retryTimer;
    QTimer m_countdownTimer;
    QTimer m_probeTimeout;

    QLabel *m_reason = nullptr;
    QLabel *m_addressLabel = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_retry = nullptr;
    QPushButton *m_networkTest = nullptr;
};
