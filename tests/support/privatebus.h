#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

// A D-Bus bus of the test's own (dbus-daemon --session), so stand-ins for
// desktop services can own their names without meeting real ones.
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();

    bool isRunning() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    // A new connection to the bus under its own unique name.
    QDBusConnection connect(const QString &connectionName) const;

private:
    QProcess m_daemon;
    QString m_address;
    mutable QStringList m_connections;
};
