/*
 * Shows one download as a row of the list and keeps it in step with that download. The constructor
 * builds the form and wires the three buttons. For a live download it also sends progress reports
 * to updateDataReadProgress, the finish to httpFinished and state changes to handleStateChanged.
 * Progress keeps the received bytes and the shown total, which the end texts reuse. Stopped and
 * interrupted ends go through endAs, whose m_ended flag lets statusChanged(Ended) out at most
 * once, while completion sets the flag itself and signals Completed.
 */
#include "downloads/downloadwidget.h"

#include "ui_downloaditem.h"

#include "downloads/downloadnames.h"
#include "downloads/downloadrequest.h"
#include "downloads/downloadtexts.h"
#include "downloads/showinfolder.h"

#include <QTimer>

DownloadWidget::DownloadWidget(DownloadRequest *download, QWidget *parent)
    : QWidget(parent), m_form(std::make_unique<Ui::DownloadItem>()), m_download(download)
{
    m_form->setupUi(this);
    // Open is only for a download that has ended; showEnded and the completed branch of
    // httpFinished bring it back.
    m_form->openButton->hide();
    connect(m_form->stopButton, &QPushButton::clicked, this, &DownloadWidget::stop);
    connect(m_form->openButton, &QPushButton::clicked, this, &DownloadWidget::open);
    connect(m_form->removeButton, &QPushButton::clicked, this, &DownloadWidget::remove);
    // A row rebuilt from the store has no download, so it gets no connections and its timer never
    // starts. Its texts come from showEnded instead.
    if (!download)
        return;

    // The full path that open() later looks for is the download directory joined with the file
    // name.
    m_fileInfo.setFile(QDir(download->downloadDirectory()).filePath(download->downloadFileName()));
    m_fileKey = fileKeyOfDownload(download->url());
    m_form->fileNameLabel->setText(m_fileInfo.fileName());
    DownloadRequests::onProgress(download, this,
                                 [this](qint64 received, qint64 total) { updateDataReadProgress(received, total); });
    DownloadRequests::onFinished(download, this, [this] { httpFinished(); });
    // A download the engine cannot even start (its file cannot be created)
    // stops as interrupted without ever finishing.
    connect(download, &DownloadRequest::stateChanged, this,
            [this] { QTimer::singleShot(0, this, &DownloadWidget::handleStateChanged); });
    m_form->downloadInfoLabel->clear();
    m_form->progressBar->setValue(0);
    // The timer starts last, so the speed and remaining time in progressText count from the row's
    // creation.
    m_downloadTime.start();
}

DownloadWidget::~DownloadWidget()
{
    // The QPointer reads null once the download has been destroyed elsewhere, and then nothing is
    // deleted.
    if (m_download) {
        // Its end must not reach a row that is going away.
        m_download->disconnect(this);
        delete m_download.data();
    }
}

QString DownloadWidget::infoText() const
{
    return m_form->downloadInfoLabel->text();
}

bool DownloadWidget::isRunning() const
{
    // Stop is disabled by stop(), by showEnded and by the completed branch of httpFinished; the
    // other end paths leave it as it was.
    return m_form->stopButton->isEnabled();
}

void DownloadWidget::setFileIcon(const QPixmap &pixmap)
{
    m_form->fileIcon->setPixmap(pixmap);
}

void DownloadWidget::showEnded(const QString &fileName, const QString &infoText)
{
    m_form->fileNameLabel->setText(fileName);
    m_form->downloadInfoLabel->setText(infoText);
    m_form->stopButton->hide();
    m_form->stopButton->setEnabled(false);
    m_form->openButton->setEnabled(true);
    m_form->openButton->show();
    m_form->removeButton->setEnabled(true);
    m_form->removeButton->show();
    m_form->progressBar->hide();
}

void DownloadWidget::failBeforeStart()
{
    if (m_download) {
        // The download's connections to this row are cut first, so the cancel cannot come back as
        // a status through httpFinished or handleStateChanged.
        m_download->disconnect(this);
        m_download->cancel();
    }
    m_ended = true;
    m_form->downloadInfoLabel->setText(interruptedText(m_bytesReceived, m_shownTotal));
}

void DownloadWidget::stop()
{
    // Updates are held while the buttons swap, so the row repaints only once.
    setUpdatesEnabled(false);
    m_form->stopButton->setEnabled(false);
    m_form->stopButton->hide();
    m_form->removeButton->setEnabled(true);
    m_form->removeButton->show();
    setUpdatesEnabled(true);
    // "Clean up" must hear of it now: a row that has ended already sends no further status.
    emit stopHidden();
    if (m_download)
        m_download->cancel(); // its end arrives through httpFinished()
}

void DownloadWidget::open()
{
    if (m_fileInfo.exists())
        showFileInFolder(m_fileInfo.absoluteFilePath(), this);
    else
        openFolder(m_fileInfo.absolutePath());
}

void DownloadWidget::remove()
{
    emit statusChanged(Removed);
}

void DownloadWidget::httpFinished()
{
    if (!m_download)
        return;
    // The count is taken from the download itself, not from the last progress report.
    m_bytesReceived = m_download->receivedBytes();
    switch (m_download->state()) {
    // Completion ends the row here rather than through endAs. It signals Completed instead of
    // Ended and also swaps the buttons.
    case DownloadRequest::DownloadCompleted:
        m_ended = true;
        m_form->downloadInfoLabel->setText(completedText(m_bytesReceived));
        m_form->openButton->setEnabled(true);
        m_form->openButton->show();
        m_form->removeButton->setEnabled(true);
        m_form->removeButton->show();
        m_form->progressBar->setEnabled(false);
        m_form->progressBar->hide();
        m_form->stopButton->setEnabled(false);
        m_form->stopButton->hide();
        emit statusChanged(Completed);
        break;
    case DownloadRequest::DownloadCancelled:
        endAs(stoppedText(m_bytesReceived, m_shownTotal));
        break;
    case DownloadRequest::DownloadInterrupted:
        endAs(interruptionText());
        break;
    default:
        break;
    }
}

void DownloadWidget::handleStateChanged()
{
    // Checked once the engine is done with the change: a download it resumes
    // by itself passes through the interrupted state and goes on.
    if (!m_download || m_download->isFinished() || m_download->state() != DownloadRequest::DownloadInterrupted)
        return;
    // The count is refreshed before the text is built. If httpFinished later sees the same
    // interruption, m_ended turns that second endAs into a no-op.
    m_bytesReceived = m_download->receivedBytes();
    endAs(interruptionText());
}

void DownloadWidget::endAs(const QString &text)
{
    if (m_ended)
        return;
    m_ended = true;
    // The buttons stay as they are: Remove is shown, and Stop is hidden only
    // when the user stopped the download.
    m_form->downloadInfoLabel->setText(text);
    emit statusChanged(Ended);
}

QString DownloadWidget::interruptionText() const
{
    const QString text = interruptedText(m_bytesReceived, m_shownTotal);
    const QString reason = m_download ? m_download->interruptReasonString() : QString();
    // A reason such as "Network failure" is appended after ": ". With no reason, or no download,
    // the plain text stays as it is.
    return reason.isEmpty() ? text : text + QLatin1String(": ") + reason;
}

void DownloadWidget::updateDataReadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    m_bytesReceived = bytesReceived;
    const ProgressScale scale = progressScale(bytesReceived, bytesTotal);
    // The total is stored so the stopped and interrupted texts speak of the same total as the bar.
    m_shownTotal = scale.shownTotal;
    m_form->progressBar->setMaximum(scale.maximum);
    m_form->progressBar->setValue(scale.value);
    m_form->downloadInfoLabel->setText(progressText(m_bytesReceived, m_shownTotal, m_downloadTime.elapsed()));
}
