#pragma once

#include <QString>

// The texts of the download list: sizes, the progress line of a running row,
// the end lines and the item count.

// "%1 %2" with bytes, kB or MB, the number truncated.
QString sizeText(qint64 bytes);

// How a reported total shows on the progress bar. An unknown size (-1, or a
// total smaller than what has arrived) shows a busy bar; totals beyond the
// range of an int are scaled down so the bar never overflows.
struct ProgressScale {
    int value = 0;
    int maximum = 0;
    // The total the row speaks of: 0 for an unknown size, 2 for a reported 0.
    qint64 shownTotal = 0;
};
ProgressScale progressScale(qint64 received, qint64 total);

// "150 kB/s - 2 MB of 10 MB - 53 seconds remaining"; shownTotal 0 reads as
// "Unknown size". Before any time has passed or any byte has arrived there
// is no speed to divide by, and the remaining part is left out.
QString progressText(qint64 received, qint64 shownTotal, qint64 elapsedMs);

QString completedText(qint64 received);
QString stoppedText(qint64 received, qint64 shownTotal);
QString interruptedText(qint64 received, qint64 shownTotal);

// "1 Download", otherwise "%1 Downloads".
QString itemCountText(int count);
