/*
 * Builds the Qt 6 callbacks from the request's property-change signals, each connection ending
 * with `receiver`.
 */
#include "downloads/downloadrequest.h"

namespace DownloadRequests
{

void onProgress(DownloadRequest *download, QObject *receiver, std::function<void(qint64, qint64)> progress)
{
    // Qt 6 tells the two counts apart; the row wants both at once.
    auto report = [download, progress] { progress(download->receivedBytes(), download->totalBytes()); };
    QObject::connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, receiver, report);
    QObject::connect(download, &QWebEngineDownloadRequest::totalBytesChanged, receiver, report);
}

void onFinished(DownloadRequest *download, QObject *receiver, std::function<void()> finished)
{
    // The signal fires on any change of isFinished, so the callback runs only once it has become
    // true.
    QObject::connect(download, &QWebEngineDownloadRequest::isFinishedChanged, receiver, [download, finished] {
        if (download->isFinished())
            finished();
    });
}

} // namespace DownloadRequests
