/*
 * Exports the watcher's slots and properties at its path on the given connection, takes its
 * well-known name in start(), and releases the name and then the object on destruction. Item
 * registrations are appended as given, duplicates included, while host registrations are ignored.
 */
#include "standintraywatcher.h"

namespace
{
constexpr char Service[] = "org.kde.StatusNotifierWatcher";
constexpr char Path[] = "/StatusNotifierWatcher";
} // namespace

StandInTrayWatcher::StandInTrayWatcher(const QDBusConnection &bus) : m_bus(bus)
{
    m_bus.registerObject(QLatin1String(Path), this,
                         QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties);
}

StandInTrayWatcher::~StandInTrayWatcher()
{
    m_bus.unregisterService(QLatin1String(Service));
    m_bus.unregisterObject(QLatin1String(Path));
}

bool StandInTrayWatcher::start()
{
    return m_bus.registerService(QLatin1String(Service));
}

void StandInTrayWatcher::RegisterStatusNotifierItem(const QString &service)
{
    m_items << service;
}

void StandInTrayWatcher::RegisterStatusNotifierHost(const QString &) {}
