#pragma once

#include "update/appcastparser.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

class AppcastUpdateWindow;
class AvailableUpdate;
class QNetworkAccessManager;
class QNetworkReply;

// Reads the appcast and, when it offers a release newer than ours that the
// user has not skipped, shows the update window.
class AppcastUpdater : public QObject
{
    Q_OBJECT

public:
    static AppcastUpdater *Instance();

    void setFeedURL(const QUrl &url);
    QUrl feedURL() const { return m_feedURL; }
    AvailableUpdate *proposedUpdate() const;
    AppcastUpdateWindow *updateWindow() const;
    bool isUserCheck() const { return m_userCheck; }

    // Appcasts beyond this size are refused; no real one comes near it.
    static constexpr qint64 MaxFeedBytes = 4 * 1024 * 1024;
    static constexpr int MaxRedirects = 10;

signals:
    // The check ended: a window, a message, or nothing (silent). For tests
    // and callers that wait on a check.
    void checkFinished();

public slots:
    bool CheckForUpdates(bool silent);
    bool CheckForUpdates();
    bool CheckForUpdatesSilent();
    bool CheckForUpdatesNotSilent();

protected slots:
    void SkipUpdate();
    void RemindMeLater();
    void UpdateInstallationConfirmed();
    void UpdateInstallationNotConfirmed();

private slots:
    void httpFeedReadyRead();
    void httpFeedUpdateDataReadProgress(qint64 bytesRead, qint64 totalBytes);
    void httpFeedDownloadFinished();

private:
    AppcastUpdater();

    void startDownloadFeed(const QUrl &url);
    bool xmlParseFeed();
    bool evaluateItem(const AppcastItem &item);
    void closeUpdateWindow();
    void showErrorMessage(const QString &message, bool showEvenInSilentMode = false);
    void showInformationMessage(const QString &message, bool showEvenInSilentMode = false);

    QUrl m_feedURL;
    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_reply;
    AppcastParser m_parser;
    qint64 m_bytesRead = 0;
    bool m_tooLarge = false;
    int m_redirectsLeft = MaxRedirects;
    QPointer<AppcastUpdateWindow> m_updateWindow;
    QPointer<AvailableUpdate> m_proposedUpdate;
    bool m_silent = false;
    bool m_userCheck = false;
    bool m_aborting = false;
};
