#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariantMap>

// The desktop portal's GlobalShortcuts as far as a client can tell: it owns
// org.freedesktop.portal.Desktop on a bus, answers CreateSession and
// BindShortcuts through Request objects as the portal does, records what was
// bound, and sends Activated as a key press would. Without the interface it
// answers as a portal that lacks it.
class StandInPortal : public QDBusVirtualObject
{
    Q_OBJECT

public:
    struct Shortcut {
        QString id;
        QString description;
        QString preferredTrigger;
    };

    explicit StandInPortal(const QDBusConnection &bus, bool withGlobalShortcuts = true);
    ~StandInPortal() override;

    bool start();

    QStringList sessions() const { return m_sessions; }
    // Every BindShortcuts call, in order.
    QList<QList<Shortcut>> binds() const { return m_binds; }
    // Sends Activated for the shortcut, in the newest session or the one given.
    void activate(const QString &id, const QString &session = QString());

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    void respond(const QString &requestPath, const QVariantMap &results);

    QDBusConnection m_bus;
    bool m_withGlobalShortcuts;
    QStringList m_sessions;
    QList<QList<Shortcut>> m_binds;
};

// Activated as anyone on the bus could send it (to all, or to one destination).
QDBusMessage portalActivatedSignal(const QString &session, const QString &id, const QString &destination = QString());
