#pragma once

#include <QDir>
#include <QNetworkRequest>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches an update installer quietly into the download folder's "KHUpdate"
// folder, proves it genuine, records it and asks once whether to install it.
class Downloader : public QObject
{
    Q_OBJECT

public:
    explicit Downloader(QObject *parent = nullptr);
    ~Downloader() override;

    // The folder installers are saved in, with a trailing separator.
    static QString downloadFolder();
    // At most this many downloads start per client version, over all runs.
    static constexpr int MaxDownloadStarts = 5;
    // No installer is larger; a download that announces or sends more stops
    // and is deleted. (The feed announces no size.)
    static constexpr qint64 MaxInstallerBytes = qint64(512) * 1024 * 1024;
    // A download that receives nothing for this long stops and is deleted.
    static constexpr int DefaultStallTimeoutMs = 60 * 1000;

    // The version the feed offers: the installer's signature must name it.
    void setVersion(const QString &version) { m_version = version; }
    void setStallTimeout(int milliseconds) { m_stallTimeoutMs = milliseconds; }

    QString fileName() const { return m_fileName; }

signals:
    void downloadFinished(const QString &url, const QString &filepath);
    // The download ended without a trusted installer (failure, bad signature).
    void downloadFailed(const QString &url);

public slots:
    void setUrlId(const QString &url);
    void startDownload(const QUrl &url);
    void setFileName(const QString &file);
    void setUseCustomInstallProcedures(bool custom);

private slots:
    void openDownload();
    void installUpdate();
    void saveFile(qlonglong received, qlonglong total);
    void updateProgress(qlonglong received, qlonglong total);

private:
    void fetch(const QUrl &url);
    void followRedirect(const QUrl &from, const QUrl &target);
    void onReplyFinished(QNetworkReply *reply);
    void fetchSignature(const QUrl &url, int redirectsLeft);
    void onSignatureFinished(QNetworkReply *reply, int redirectsLeft);
    void completeDownload();
    void fail(const char *why);
    void removeFiles();
    QString partPath() const;
    QString finalPath() const;

    QString m_urlId;
    QString m_fileName;
    qint64 m_startTime = 0;
    QPointer<QNetworkReply> m_reply;
    QPointer<QNetworkReply> m_signatureReply;
    QNetworkRequest request(const QUrl &url) const;

    QNetworkAccessManager *m_manager;
    QDir m_downloadDir;
    QString m_version;
    int m_stallTimeoutMs = DefaultStallTimeoutMs;
    bool m_customInstall = false;
    QUrl m_installerUrl; // the address the feed named; its signature sits beside it
    qint64 m_total = 0;
    bool m_finished = false;
};
