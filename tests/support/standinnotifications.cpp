/*
 * Plays the notification server on a given connection. The constructor exports the slots at the
 * service's object path, and start() and stop() take and release the service name. Each Notify
 * call is recorded, passed to onCall, then answered according to the chosen Answer. Signals the
 * server would emit are built by notificationSignal(), and are broadcast when no destination is
 * given.
 */
#include "standinnotifications.h"

#include <QDBusConnectionInterface>

namespace
{
constexpr char Service[] = "org.freedesktop.Notifications";
constexpr char Path[] = "/org/freedesktop/Notifications";
constexpr char Interface[] = "org.freedesktop.Notifications";
} // namespace

QDBusMessage notificationSignal(const QString &name, const QVariantList &arguments, const QString &destination)
{
    QDBusMessage signal =
        destination.isEmpty()
            ? QDBusMessage::createSignal(QLatin1String(Path), QLatin1String(Interface), name)
            : QDBusMessage::createTargetedSignal(destination, QLatin1String(Path), QLatin1String(Interface), name);
    signal.setArguments(arguments);
    return signal;
}

StandInNotifications::StandInNotifications(const QDBusConnection &bus, const QStringList &capabilities)
    : m_bus(bus), m_capabilities(capabilities)
{
    m_bus.registerObject(QLatin1String(Path), this, QDBusConnection::ExportAllSlots);
}

StandInNotifications::~StandInNotifications()
{
    stop();
    m_bus.unregisterObject(QLatin1String(Path));
}

bool StandInNotifications::start()
{
    return m_bus.registerService(QLatin1String(Service));
}

void StandInNotifications::stop()
{
    m_bus.unregisterService(QLatin1String(Service));
}

void StandInNotifications::invokeAction(uint id, const QString &action)
{
    m_bus.send(notificationSignal(QStringLiteral("ActionInvoked"), {id, action}));
}

uint StandInNotifications::Notify(const QString &appName, uint replacesId, const QString &appIcon,
                                  const QString &summary, const QString &body, const QStringList &actions,
                                  const QVariantMap &hints, int expireTimeout)
{
    // Replacing reuses the given id and leaves the counter alone; otherwise ids count up from 1.
    // E.g. calls with replacesId 0, 0, 1 get 1, 2, 1, and the next new one gets 3.
    const uint id = replacesId != 0 ? replacesId : m_nextId++;
    // Recorded before the answer is chosen, so refused and unanswered calls also appear in
    // calls(), each with the id it would have had.
    m_calls << Call{appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout, id};
    if (onCall)
        onCall(m_calls.last());
    switch (m_answer) {
    case Answer::Normally:
        break;
    case Answer::WithError:
        // The error is the reply to the call; the 0 returned here is not sent.
        sendErrorReply(QDBusError::Failed, QStringLiteral("the stand-in refuses"));
        return 0;
    case Answer::Never:
        // With a delayed reply Qt sends nothing for this call, and the kept message is not
        // answered by any code here.
        setDelayedReply(true);
        m_unanswered << message();
        return 0;
    }
    return id;
}

void StandInNotifications::CloseNotification(uint id)
{
    m_bus.send(notificationSignal(QStringLiteral("NotificationClosed"), {id, 3u}));
}

QStringList StandInNotifications::GetCapabilities()
{
    return m_capabilities;
}

QString StandInNotifications::GetServerInformation(QString &vendor, QString &version, QString &specVersion)
{
    vendor = QStringLiteral("Kestrelhub tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("stand-in");
}
