/*
 * Reads at most one capped line from a socket and then tears itself down. read accumulates bytes;
 * finish closes the socket, schedules deletion and reports when no line came. The m_finished guard
 * makes each path into finish run it only once.
 */
#include "app/instancemessage.h"

#include <QLocalSocket>
#include <QTimer>

InstanceMessageReader::InstanceMessageReader(QLocalSocket *socket, int maxLength, QObject *parent)
    : QObject(parent), m_socket(socket), m_maxLength(maxLength)
{
    m_socket->setParent(this);
    connect(m_socket, &QLocalSocket::readyRead, this, &InstanceMessageReader::read);
    // A line that ends with the connection instead of a line break counts too.
    connect(m_socket, &QLocalSocket::disconnected, this, [this] {
        read();
        if (!m_finished && !m_buffer.isEmpty()) {
            m_gotLine = true;
            emit lineReceived(QString::fromUtf8(m_buffer));
        }
        finish();
    });
    // Ends an idle or slow sender after TimeoutMs; once finished this is a no-op, and the pending
    // call dies with the object.
    QTimer::singleShot(TimeoutMs, this, &InstanceMessageReader::finish);
    read();
}

void InstanceMessageReader::read()
{
    if (m_finished)
        return;
    // Never hold more than the cap plus the line break.
    m_buffer += m_socket->read(m_maxLength + 1 - m_buffer.size() + 1);
    const int end = m_buffer.indexOf('\n');
    if (end >= 0 && end <= m_maxLength) {
        const QString line = QString::fromUtf8(m_buffer.left(end));
        m_gotLine = true;
        // finish runs before the emit so that m_gotLine suppresses endedWithoutLine. The object is
        // only deleted later, so the emit and the copied line stay valid.
        finish();
        emit lineReceived(line);
    } else if (m_buffer.size() > m_maxLength) {
        qWarning("Dropped an over-long message on the single-instance socket.");
        finish();
    }
}

void InstanceMessageReader::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_buffer.clear();
    m_socket->disconnect(this);
    m_socket->abort();
    deleteLater();
    if (!m_gotLine)
        emit endedWithoutLine();
}

bool sendInstanceMessage(QLocalSocket *socket, const QString &line, int timeoutMs)
{
    socket->write(line.toUtf8() + '\n');
    return socket->waitForBytesWritten(timeoutMs);
}
