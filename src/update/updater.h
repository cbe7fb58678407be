#pragma once

#include <QObject>
#include <QUrl>

class Downloader;
class QNetworkAccessManager;
class QNetworkReply;

// One update feed: reads it, compares its version with ours and, when there
// is a newer one, opens its page or hands the installer to the downloader.
class Updater : public QObject
{
    Q_OBJECT

public:
    Updater();
    ~Updater() override;

    QString url() const { return m_url; }
    QString latestVersion() const { return m_latestVersion; }
    QString downloadUrl() const { return m_downloadUrl; }
    QString openUrl() const { return m_openUrl; }
    QString changelog() const { return m_changelog; }
    bool updateAvailable() const { return m_updateAvailable; }
    Downloader *downloader() const { return m_downloader; }

    // Feed bodies beyond this size are not feeds; the check stops.
    static constexpr qint64 MaxFeedBytes = 1024 * 1024;
    static constexpr int MaxRedirects = 10;

signals:
    void checkingFinished(const QString &url);
    void downloadFinished(const QString &url, const QString &filepath);
    void appcastDownloaded(const QString &url, const QByteArray &data);
    // The check ended without a usable feed (network error, refused
    // address, a body that is no feed); nothing else happens until the next.
    void checkingFailed(const QString &url);

public slots:
    void checkForUpdates();
    void setUrl(const QString &url);
    void setModuleName(const QString &name);
    void setNotifyOnUpdate(bool notify);
    void setNotifyOnFinish(bool notify);
    void setModuleVersion(const QString &version);
    void setDownloaderEnabled(bool enabled);
    void setPlatformKey(const QString &platformKey);
    void setUseCustomAppcast(bool customAppcast);
    void setUseCustomInstallProcedures(bool custom);

private slots:
    void onReply(QNetworkReply *reply);
    void setUpdateAvailable(bool available);

private:
    void get(const QUrl &url);

    QString m_url;
    bool m_customAppcast = false;
    bool m_notifyOnUpdate = true;
    bool m_notifyOnFinish = false;
    bool m_updateAvailable = false;
    bool m_downloaderEnabled = true;
    QString m_openUrl;
    QString m_changelog;
    QString m_downloadUrl;
    QString m_latestVersion;
    QString m_platformKey;
    QString m_moduleName;
    QString m_moduleVersion;
    Downloader *m_downloader;
    QNetworkAccessManager *m_manager;
    int m_redirectsLeft = MaxRedirects;
};
