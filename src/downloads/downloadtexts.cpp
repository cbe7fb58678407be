/*
 * Turns byte counts and times into the texts and progress-bar scale a download row shows. Sizes
 * are whole binary kilobytes or megabytes; the other texts are translated under the DownloadWidget
 * and DownloadManager contexts.
 */
#include "downloads/downloadtexts.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>
#include <limits>

namespace
{

constexpr qint64 KiB = 1024;
constexpr qint64 MiB = 1024 * 1024;
constexpr double SecondsPerMinute = 60.0;

} // namespace

QString sizeText(qint64 bytes)
{
    // Units are not translated.
    if (bytes < KiB)
        return QStringLiteral("%1 %2").arg(bytes).arg(QLatin1String("bytes"));
    // Division truncates: 1536 bytes give 1 kB, and 1048575 bytes give 1023 kB.
    if (bytes < MiB)
        return QStringLiteral("%1 %2").arg(bytes / KiB).arg(QLatin1String("kB"));
    return QStringLiteral("%1 %2").arg(bytes / MiB).arg(QLatin1String("MB"));
}

ProgressScale progressScale(qint64 received, qint64 total)
{
    constexpr qint64 IntMax = std::numeric_limits<int>::max();
    ProgressScale scale;
    // The engine reports a total of 0 while a stream without a length runs;
    // a total below what has arrived is no total at all.
    if (total < 0 || total < received)
        return scale; // a busy indicator
    if (total == 0) {
        scale.value = int(qBound<qint64>(0, received, IntMax));
        scale.maximum = 2;
        scale.shownTotal = 2;
        return scale;
    }
    // The scale's fields are int, so a larger total is divided down: 5000000000 bytes give a
    // divisor of 3 and a maximum of 1666666666. Any total up to INT_MAX keeps a divisor of 1.
    const qint64 divisor = (total - 1) / IntMax + 1;
    scale.value = int(qBound<qint64>(0, received / divisor, IntMax));
    scale.maximum = int(total / divisor);
    scale.shownTotal = total;
    return scale;
}

QString progressText(qint64 received, qint64 shownTotal, qint64 elapsedMs)
{
    // Speed is the average since the start: 4194304 bytes in 4000 ms give 1048576 bytes per
    // second, shown as 1 MB/s.
    const double speed = elapsedMs > 0 ? double(received) * 1000.0 / double(elapsedMs) : 0.0;
    QString totalText;
    QString remaining;
    if (shownTotal == 0) {
        totalText = QCoreApplication::translate("DownloadWidget", "Unknown size");
    } else {
        totalText = sizeText(shownTotal);
        if (speed > 0.0) {
            double timeLeft = double(shownTotal - received) / speed;
            QString unit = QCoreApplication::translate("DownloadWidget", "seconds");
            // Over 60 seconds the time is shown in whole minutes, so 150 seconds give 2 minutes;
            // anything under 1 is shown as 1.
            if (timeLeft > SecondsPerMinute) {
                timeLeft /= SecondsPerMinute;
                unit = QCoreApplication::translate("DownloadWidget", "minutes");
            }
            timeLeft = std::floor(timeLeft);
            if (timeLeft < 1.0)
                timeLeft = 1.0;
            remaining = QCoreApplication::translate("DownloadWidget", "- %4 %5 remaining")
                            .arg(QString::number(timeLeft, 'g', QLocale::FloatingPointShortest), unit);
        }
    }
    // Several arguments fill the placeholders from the lowest number up, so %1 is the received
    // size, %2 the total, %3 the speed and %4 the remaining time, wherever the translation puts
    // them.
    return QCoreApplication::translate("DownloadWidget", "%3/s - %1 of %2 %4")
        .arg(sizeText(received), totalText, sizeText(qint64(speed)), remaining);
}

QString completedText(qint64 received)
{
    return sizeText(received) + QLatin1Char('-') + QCoreApplication::translate("DownloadWidget", "Download Completed");
}

QString stoppedText(qint64 received, qint64 shownTotal)
{
    return QCoreApplication::translate("DownloadWidget", "%1 of %2 - Stopped")
        .arg(sizeText(received), sizeText(shownTotal));
}

QString interruptedText(qint64 received, qint64 shownTotal)
{
    return QCoreApplication::translate("DownloadWidget", "%1 of %2 - interrupted")
        .arg(sizeText(received), sizeText(shownTotal));
}

QString itemCountText(int count)
{
    // Only exactly 1 takes the singular; 0 reads as 0 Downloads.
    if (count == 1)
        return QCoreApplication::translate("DownloadManager", "1 Download");
    return QCoreApplication::translate("DownloadManager", "%1 Downloads").arg(count);
}
