#pragma once

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include "downloads/downloadrequest.h"

#include <memory>

namespace Ui
{
class DownloadItem;
}

// One row of the download list: a running download with its progress, or a
// download that has ended (in this run or an earlier one). The row owns its
// download: destroying the row cancels and destroys it.
class DownloadWidget : public QWidget
{
    Q_OBJECT

public:
    // What statusChanged reports.
    enum Status { Removed = 1, Ended = 2, Completed = 3 };

    // `download` is null for a row rebuilt from the stored records. A live
    // download must already carry its final path.
    explicit DownloadWidget(DownloadRequest *download, QWidget *parent = nullptr);
    ~DownloadWidget() override;

    QString fileKey() const { return m_fileKey; }
    void setFileKey(const QString &fileKey) { m_fileKey = fileKey; }
    QFileInfo fileInfo() const { return m_fileInfo; }
    void setFile(const QString &path) { m_fileInfo.setFile(path); }
    QString infoText() const;
    DownloadRequest *downloadItem() const { return m_download; }
    // Still transferring: its Stop button is live.
    bool isRunning() const;
    void setFileIcon(const QPixmap &pixmap);

    // The look of a row rebuilt from the store: ended, whatever its state.
    void showEnded(const QString &fileName, const QString &infoText);
    // The download folder cannot take the file: the download is cancelled
    // before it starts and the row ends as interrupted. No status is
    // signalled: the caller records the row with its end text.
    void failBeforeStart();

signals:
    void statusChanged(int state);
    // The Stop button went away: the row no longer counts as running.
    void stopHidden();

public slots:
    void stop();
    void open();
    void remove();
    void httpFinished();
    void updateDataReadProgress(qint64 bytesReceived, qint64 bytesTotal);

private:
    void handleStateChanged();
    // Ends the row as stopped or interrupted (once), and tells the manager.
    void endAs(const QString &text);
    QString interruptionText() const;

    std::unique_ptr<Ui::DownloadItem> m_form;
    QString m_fileKey;
    QFileInfo m_fileInfo;
    qint64 m_bytesReceived = 0;
    // The total the row speaks of; see ProgressScale.
    qint64 m_shownTotal = 0;
    QElapsedTimer m_downloadTime;
    bool m_ended = false;
    QPointer<DownloadRequest> m_download;
};
