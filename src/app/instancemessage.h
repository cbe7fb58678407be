#pragma once

#include <QByteArray>
#include <QObject>

class QLocalSocket;

// The one line a second start of the program sends over the single-instance
// socket (the link it was started with). The sender is untrusted: a line
// longer than the cap, or one that never ends, is dropped.
class InstanceMessageReader : public QObject
{
    Q_OBJECT

public:
    // Takes the socket over and deletes itself (and the socket) when done.
    InstanceMessageReader(QLocalSocket *socket, int maxLength, QObject *parent = nullptr);

    static constexpr int TimeoutMs = 3000;

signals:
    void lineReceived(const QString &line);
    // The sender only knocked, or its line was dropped.
    void endedWithoutLine();

private:
    void read();
    void finish();

    QLocalSocket *m_socket;
    const int m_maxLength;
    QByteArray m_buffer;
    bool m_finished = false;
    bool m_gotLine = false;
};

// The sending side: writes the line and waits until it has left.
bool sendInstanceMessage(QLocalSocket *socket, const QString &line, int timeoutMs);
