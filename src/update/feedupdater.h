#pragma once

#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>

class Updater;

// The process-wide JSON-feed updater: one Updater per feed address, and the
// operations on an installer that finished downloading in an earlier run.
class FeedUpdater : public QObject
{
    Q_OBJECT

public:
    static FeedUpdater *instance();
    ~FeedUpdater() override;

    Updater *getUpdater(const QString &url);

    // The installer that finished downloading and is newer than this client,
    // or empty. An installer that is not newer is deleted.
    QString readyInstallerPath() const;
    // Runs the installer with "/silent" without asking; the client keeps running.
    void installSilently(const QString &path);
    // Asks first, with the downloader's question.
    void askAndInstall(const QString &path);

signals:
    void checkingFinished(const QString &url);
    void appcastDownloaded(const QString &url, const QByteArray &data);
    void downloadFinished(const QString &url, const QString &filepath);

public slots:
    void checkForUpdates(const QString &url);
    void setModuleName(const QString &url, const QString &name);
    void setNotifyOnUpdate(const QString &url, bool notify);
    void setNotifyOnFinish(const QString &url, bool notify);
    void setPlatformKey(const QString &url, const QString &platform);
    void setModuleVersion(const QString &url, const QString &version);
    void setDownloaderEnabled(const QString &url, bool enabled);
    void setUseCustomAppcast(const QString &url, bool customAppcast);
    void setUseCustomInstallProcedures(const QString &url, bool custom);

private:
    FeedUpdater();

    QStringList m_urls;
    QList<Updater *> m_updaters;
    QProcess m_process; // kept for callers that expect it; the installers start detached
};

// The same decision for a given folder and running version, for the tests.
QString readyInstallerPath(const QString &folder, const QString &appVersion);
