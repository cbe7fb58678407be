/*
 * Answers GlobalShortcuts method calls as a virtual object at the portal's path. start() takes the
 * service name, and the destructor gives up both the name and the path. CreateSession and
 * BindShortcuts reply at once with a Request path built from the caller's unique name and its
 * handle_token. They then broadcast that Request's Response on the next event-loop pass. Sessions
 * and bound lists are recorded in call order.
 */
#include "standinportal.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTimer>

namespace
{
constexpr char Service[] = "org.freedesktop.portal.Desktop";
constexpr char Path[] = "/org/freedesktop/portal/desktop";
constexpr char Interface[] = "org.freedesktop.portal.GlobalShortcuts";

// Drops one leading ':' and replaces every '.' with '_', so ":1.42" becomes "1_42".
QString senderPart(const QString &uniqueName)
{
    QString sender = uniqueName;
    return sender.remove(0, sender.startsWith(QLatin1Char(':')) ? 1 : 0).replace(QLatin1Char('.'), QLatin1Char('_'));
}

// E.g. kind "request", sender ":1.42" and token "t1" give
// /org/freedesktop/portal/desktop/request/1_42/t1.
QString objectPath(const char *kind, const QString &sender, const QString &token)
{
    return QStringLiteral("%1/%2/%3/%4").arg(QLatin1String(Path), QLatin1String(kind), senderPart(sender), token);
}
} // namespace

QDBusMessage portalActivatedSignal(const QString &session, const QString &id, const QString &destination)
{
    QDBusMessage signal =
        destination.isEmpty()
            ? QDBusMessage::createSignal(QLatin1String(Path), QLatin1String(Interface), QStringLiteral("Activated"))
            : QDBusMessage::createTargetedSignal(destination, QLatin1String(Path), QLatin1String(Interface),
                                                 QStringLiteral("Activated"));
    // Arguments in order: the session as an object path, the shortcut id, a 64-bit number fixed at
    // 1, and empty options.
    signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(1) << QVariantMap();
    return signal;
}

StandInPortal::StandInPortal(const QDBusConnection &bus, bool withGlobalShortcuts)
    : m_bus(bus), m_withGlobalShortcuts(withGlobalShortcuts)
{
    m_bus.registerVirtualObject(QLatin1String(Path), this);
}

StandInPortal::~StandInPortal()
{
    m_bus.unregisterService(QLatin1String(Service));
    m_bus.unregisterObject(QLatin1String(Path));
}

bool StandInPortal::start()
{
    return m_bus.registerService(QLatin1String(Service));
}

void StandInPortal::activate(const QString &id, const QString &session)
{
    // With no session given it uses the newest one recorded; before any CreateSession, value()
    // yields an empty string.
    m_bus.send(portalActivatedSignal(session.isEmpty() ? m_sessions.value(m_sessions.size() - 1) : session, id));
}

QString StandInPortal::introspect(const QString &) const
{
    return QString();
}

void StandInPortal::respond(const QString &requestPath, const QVariantMap &results)
{
    // After the call's answer, as the portal does.
    QTimer::singleShot(0, this, [this, requestPath, results] {
        QDBusMessage response = QDBusMessage::createSignal(
            requestPath, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        response << 0u << results;
        m_bus.send(response);
    });
}

bool StandInPortal::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    // A portal built without GlobalShortcuts, or a call on any other interface, gets
    // UnknownInterface for every method.
    if (!m_withGlobalShortcuts || message.interface() != QLatin1String(Interface)) {
        connection.send(message.createErrorReply(QDBusError::UnknownInterface, QStringLiteral("no such interface")));
        return true;
    }
    const QVariantList arguments = message.arguments();
    // The single argument is the options map; the session path uses session_handle_token the way
    // the request path uses handle_token.
    if (message.member() == QLatin1String("CreateSession") && arguments.size() == 1) {
        const QVariantMap options = qdbus_cast<QVariantMap>(arguments.at(0));
        const QString request =
            objectPath("request", message.service(), options.value(QStringLiteral("handle_token")).toString());
        const QString session =
            objectPath("session", message.service(), options.value(QStringLiteral("session_handle_token")).toString());
        m_sessions << session;
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        respond(request, {{QStringLiteral("session_handle"), session}});
        return true;
    }
    if (message.member() == QLatin1String("BindShortcuts") && arguments.size() == 4) {
        QList<Shortcut> shortcuts;
        // Each entry is an id and an options map. Only description and preferred_trigger are kept,
        // with missing ones as empty strings.
        const QDBusArgument list = arguments.at(1).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString id;
            QVariantMap options;
            list.beginStructure();
            list >> id >> options;
            list.endStructure();
            shortcuts << Shortcut{id, options.value(QStringLiteral("description")).toString(),
                                  options.value(QStringLiteral("preferred_trigger")).toString()};
        }
        list.endArray();
        m_binds << shortcuts;
        // As with CreateSession, handle_token in the fourth argument's options names the Request.
        const QVariantMap options = qdbus_cast<QVariantMap>(arguments.at(3));
        const QString request =
            objectPath("request", message.service(), options.value(QStringLiteral("handle_token")).toString());
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        respond(request, {});
        return true;
    }
    // Any other member, or a known one with a different argument count, gets UnknownMethod naming
    // the member.
    connection.send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
    return true;
}
