/*
 * Collapses trim requests into one malloc_trim call through a single-shot timer owned by the
 * application; each call restarts the delay.
 */
#include "app/heaptrim.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace
{

void trimHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

void scheduleHeapTrim()
{
    // QPointer turns null if the timer is deleted, and the next call then makes a new one.
    static QPointer<QTimer> timer;
    if (!timer) {
        if (!QCoreApplication::instance())
            return;
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setInterval(HeapTrimDelayMs);
        QObject::connect(timer, &QTimer::timeout, timer, &trimHeap);
    }
    timer->start();
}
