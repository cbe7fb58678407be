/*
 * Closes a network reply that is still running after a set time, using a timer owned by a child of
 * the reply.
 */
#include "network/replytimeout.h"

#include <QNetworkReply>
#include <QTimerEvent>

// A reply that is null or already done starts no timer, so nothing ever fires.
ReplyTimeout::ReplyTimeout(QNetworkReply *reply, int milliseconds) : QObject(reply)
{
    if (reply && reply->isRunning())
        m_timer.start(milliseconds, this);
}

void ReplyTimeout::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId())
        return;
    auto *reply = static_cast<QNetworkReply *>(parent());
    if (reply && reply->isRunning())
        reply->close();
    m_timer.stop();
}
