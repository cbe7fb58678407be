/*
 * Connects a Qt 5 download item's own progress and finished signals straight to the callbacks,
 * with `receiver` as the connection's context.
 */
#include "downloads/downloadrequest.h"

namespace DownloadRequests
{

void onProgress(DownloadRequest *download, QObject *receiver, std::function<void(qint64, qint64)> progress)
{
    QObject::connect(download, &QWebEngineDownloadItem::downloadProgress, receiver, std::move(progress));
}

void onFinished(DownloadRequest *download, QObject *receiver, std::function<void()> finished)
{
    QObject::connect(download, &QWebEngineDownloadItem::finished, receiver, std::move(finished));
}

} // namespace DownloadRequests
