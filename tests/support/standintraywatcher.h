#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

// A system tray as far as programs on a D-Bus session can tell (Wayland
// desktops' trays): the StatusNotifierWatcher with a host registered. It
// only notes the items that register.
class StandInTrayWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    explicit StandInTrayWatcher(const QDBusConnection &bus);
    ~StandInTrayWatcher() override;

    bool start();
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return m_items; }

public slots:
    void RegisterStatusNotifierItem(const QString &service);
    void RegisterStatusNotifierHost(const QString &service);

private:
    QDBusConnection m_bus;
    QStringList m_items;
};
