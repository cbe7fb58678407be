#pragma once

#include <QBasicTimer>
#include <QObject>

class QNetworkReply;

// Aborts a reply that is still running after the given time. It lives as a
// child of the reply, so the caller keeps no pointer to it.
class ReplyTimeout : public QObject
{
    Q_OBJECT

public:
    ReplyTimeout(QNetworkReply *reply, int milliseconds);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    QBasicTimer m_timer;
};
