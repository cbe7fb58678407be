#pragma once

// The web engine's object for one download: QWebEngineDownloadItem in Qt 5,
// QWebEngineDownloadRequest in Qt 6. Their members are alike for all that the
// client uses; their signals differ and are reached through the functions below.
#include <QtGlobal>
#if QT_VERSION_MAJOR >= 6
#include <QWebEngineDownloadRequest>
using DownloadRequest = QWebEngineDownloadRequest;
#else
#include <QWebEngineDownloadItem>
using DownloadRequest = QWebEngineDownloadItem;
#endif

#include <functional>

namespace DownloadRequests
{
// Calls `progress(received, total)` whenever more bytes have arrived, for as
// long as `receiver` lives.
void onProgress(DownloadRequest *download, QObject *receiver, std::function<void(qint64, qint64)> progress);
// Calls `finished()` once, when the download has ended (completed, cancelled
// or interrupted), for as long as `receiver` lives.
void onFinished(DownloadRequest *download, QObject *receiver, std::function<void()> finished);
} // namespace DownloadRequests
