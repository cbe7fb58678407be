#include "downloads/downloadwidget.h"

#include "ui_downloaditem.h"

#include "downloads/downloadnames.h"
#include "downloads/downloadtexts.h"
#include "downloads/showinfolder.h"

#include <QWebEngineDownloadItem>

DownloadWidget::DownloadWidget(QWebEngineDownloadItem *download, QWidget *parent)
    : QWidget(parent), m_form(std::make_unique<Ui::DownloadItem>()), m_download(download)
{
    m_form->setupUi(this);
    m_form->openButton->hide();
    connect(m_form->stopButton, &QPushButton::clicked, this, &DownloadWidget::stop);
    connect(m_form->openButton, &QPushButton::clicked, this, &DownloadWidget::open);
    connect(m_form->removeButton, &QPushButton::clicked, this, &DownloadWidget::remove);
    if (!download)
        return;

    m_fileInfo.setFile(QDir(download->downloadDirectory()).filePath(download->downloadFileName()));
    m_fileKey = fileKeyOfUrl(download->url());
    m_form->fileNameLabel->setText(m_fileInfo.fileName());
    connect(download, &QWebEngineDownloadItem::downloadProgress, this, &DownloadWidget::updateDataReadProgress);
    connect(download, &QWebEngineDownloadItem::finished, this, &DownloadWidget::httpFinished);
    m_form->downloadInfoLabel->clear();
    m_form->progressBar->setValue(0);
    m_downloadTime.start();
}

DownloadWidget::~DownloadWidget()
{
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
        m_download->disconnect(this);
        m_download->cancel();
    }
    m_form->downloadInfoLabel->setText(interruptedText(m_bytesReceived, m_shownTotal));
    showStopped();
    emit statusChanged(Ended);
}

void DownloadWidget::stop()
{
    setUpdatesEnabled(false);
    m_form->stopButton->setEnabled(false);
    m_form->stopButton->hide();
    m_form->removeButton->setEnabled(true);
    m_form->removeButton->show();
    setUpdatesEnabled(true);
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
    m_bytesReceived = m_download->receivedBytes();
    switch (m_download->state()) {
    case QWebEngineDownloadItem::DownloadCompleted:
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
    case QWebEngineDownloadItem::DownloadCancelled:
        m_form->downloadInfoLabel->setText(stoppedText(m_bytesReceived, m_shownTotal));
        showStopped();
        emit statusChanged(Ended);
        break;
    case QWebEngineDownloadItem::DownloadInterrupted:
        m_form->downloadInfoLabel->setText(interruptedText(m_bytesReceived, m_shownTotal));
        showStopped();
        emit statusChanged(Ended);
        break;
    default:
        break;
    }
}

void DownloadWidget::showStopped()
{
    // An ended download cannot be stopped again; the row now counts as ended for "Clean up".
    m_form->stopButton->setEnabled(false);
    m_form->stopButton->hide();
    m_form->removeButton->setEnabled(true);
    m_form->removeButton->show();
}

void DownloadWidget::updateDataReadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    m_bytesReceived = bytesReceived;
    const ProgressScale scale = progressScale(bytesReceived, bytesTotal);
    m_shownTotal = scale.shownTotal;
    m_form->progressBar->setMaximum(scale.maximum);
    m_form->progressBar->setValue(scale.value);
    m_form->downloadInfoLabel->setText(progressText(m_bytesReceived, m_shownTotal, m_downloadTime.elapsed()));
}
