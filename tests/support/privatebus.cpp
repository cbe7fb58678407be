/*
 * Starts a private dbus-daemon, reads the address it prints as its first line, and hands out named
 * connections to it. The destructor closes every connection handed out, then stops the daemon. An
 * empty address means the daemon did not start or printed nothing, and isRunning() reports that.
 */
#include "privatebus.h"

PrivateBus::PrivateBus()
{
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(10000))
        return;
    // It prints its address once it listens.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    for (const QString &name : qAsConst(m_connections))
        QDBusConnection::disconnectFromBus(name);
    m_daemon.terminate();
    m_daemon.waitForFinished(5000);
}

QDBusConnection PrivateBus::connect(const QString &connectionName) const
{
    // Names are kept so the destructor can disconnect them; a name given twice is listed twice.
    m_connections << connectionName;
    return QDBusConnection::connectToBus(m_address, connectionName);
}
