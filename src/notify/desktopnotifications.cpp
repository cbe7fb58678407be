/*
 * Sends messages to the desktop's notification service over D-Bus and reports which ones the user
 * clicks. Messages queue in show() and go out one Notify call at a time, and only once the
 * service's capabilities are known. Each reply's id is kept, so the next message replaces that
 * notification and a click can be matched to a message id. Messages the service fails, or that
 * wait on a service that stalls or goes away, come back through failed() for pop-ups to show. A
 * change of the service's owner resets the queue, the capabilities, the stall mark and the ids.
 */
#include "notify/desktopnotifications.h"

#include "notify/popupcontent.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <utility>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusServiceWatcher>

namespace
{

constexpr char NotifyMethod[] = "Notify";
constexpr char CapabilitiesMethod[] = "GetCapabilities";
constexpr char ActionInvokedSignal[] = "ActionInvoked";
constexpr char ClosedSignal[] = "NotificationClosed";
constexpr char BodyMarkupCapability[] = "body-markup";
constexpr char SoundCapability[] = "sound";
constexpr QChar Ellipsis(0x2026);
constexpr char PopupsValue[] = "popups";
constexpr char DesktopValue[] = "desktop";
constexpr char WaylandPlatform[] = "wayland";
constexpr char DataImagePrefix[] = "data:image/";
constexpr char Base64Marker[] = ";base64,";

// The image-data hint: width, height, row stride, alpha, bits per sample,
// channels, the bytes.
struct ImageData {
    QImage image;
};

// Converting to RGBA8888 first makes the fixed fields true: alpha, 8 bits per sample and 4
// channels; the row stride is taken from the converted image.
QDBusArgument &operator<<(QDBusArgument &argument, const ImageData &data)
{
    const QImage image = data.image.convertToFormat(QImage::Format_RGBA8888);
    argument.beginStructure();
    argument << image.width() << image.height() << int(image.bytesPerLine()) << true << 8 << 4
             << QByteArray(reinterpret_cast<const char *>(image.constBits()), int(image.sizeInBytes()));
    argument.endStructure();
    return argument;
}

// D-Bus type registration needs both operators; this one reads nothing.
const QDBusArgument &operator>>(const QDBusArgument &argument, ImageData &)
{
    return argument; // only ever sent
}

bool isDropped(QChar c, bool keepLineBreaks)
{
    if (c == QLatin1Char('\n'))
        return !keepLineBreaks;
    const QChar::Category category = c.category();
    // Format characters include the direction overrides that make text
    // read other than it is.
    return category == QChar::Other_Control || category == QChar::Other_Format || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

} // namespace

Q_DECLARE_METATYPE(ImageData)

DesktopNotifications::Style DesktopNotifications::defaultStyle(const QString &platformName)
{
    // "wayland" and "wayland-egl"; XWayland runs as "xcb".
    return platformName.startsWith(QLatin1String(WaylandPlatform)) ? Style::Desktop : Style::Popups;
}

// A stored value other than the two known ones, including no value, follows the platform's
// default.
DesktopNotifications::Style DesktopNotifications::chosenStyle()
{
    const QString value = readSetting(Keys::ShowMessagesAs).toString();
    if (value == QLatin1String(DesktopValue))
        return Style::Desktop;
    if (value == QLatin1String(PopupsValue))
        return Style::Popups;
    return defaultStyle(QGuiApplication::platformName());
}

void DesktopNotifications::setChosenStyle(Style style)
{
    writeSetting(Keys::ShowMessagesAs, QLatin1String(style == Style::Desktop ? DesktopValue : PopupsValue));
}

// Only a base64 data URL of an image gives a picture, for example "data:image/png;base64,"
// followed by the data. Anything else, or data that does not decode, gives a null image.
QImage DesktopNotifications::avatarOf(const QString &icon)
{
    const QString safe = PopupContent::safeIcon(icon);
    const int marker = safe.indexOf(QLatin1String(Base64Marker));
    if (!safe.startsWith(QLatin1String(DataImagePrefix)) || marker < 0)
        return {};
    return QImage::fromData(QByteArray::fromBase64(safe.mid(marker + int(qstrlen(Base64Marker))).toLatin1()));
}

DesktopNotifications::DesktopNotifications(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus)
{
    // Registered before any call can carry an image-data hint.
    qDBusRegisterMetaType<ImageData>();
    qRegisterMetaType<DesktopNotifications::Message>();
    m_watcher =
        new QDBusServiceWatcher(QLatin1String(ServiceName), m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    // Changes of ownership drive the resets. The first owner is read synchronously below, since
    // the watcher reports only later changes.
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) { ownerChanged(newOwner); });
    // The match names the service, so the bus passes on only its owner's
    // signals; messages sent straight to us are checked by sender below.
    for (const auto &[name, slot] :
         {std::pair<const char *, const char *>{ActionInvokedSignal, SLOT(actionInvoked(uint, QString))},
          {ClosedSignal, SLOT(notificationClosed(uint, uint))}})
        m_bus.connect(QLatin1String(ServiceName), QLatin1String(ObjectPath), QLatin1String(Interface),
                      QLatin1String(name), this, slot);
    // Without a bus interface or an owner, m_owner stays empty and isAvailable is false until the
    // watcher sees one.
    if (QDBusConnectionInterface *bus = m_bus.interface()) {
        const QDBusReply<QString> owner = bus->serviceOwner(QLatin1String(ServiceName));
        if (owner.isValid())
            m_owner = owner.value();
    }
    // Asked ahead, so the first message need not wait for the answer.
    if (!m_owner.isEmpty())
        readCapabilities();
}

bool DesktopNotifications::isAvailable() const
{
    return m_bus.isConnected() && !m_owner.isEmpty() && !m_stalled;
}

void DesktopNotifications::ownerChanged(const QString &newOwner)
{
    // A new service (or the old one back) starts with a clean slate.
    m_owner = newOwner;
    m_stalled = false;
    m_capabilitiesState = Capabilities::Unknown;
    m_capabilities.clear();
    // Sent to the service that went away, or to none: pop-ups take them.
    const QList<Message> waiting = std::exchange(m_waiting, {});
    for (const Message &message : waiting)
        emit failed(message);
    // m_lastId is the replaces-id of the next Notify, and 0 asks for a new notification; ids of
    // the old service mean nothing to the new one.
    m_lastId = 0;
    m_messageIds.clear();
    if (!m_owner.isEmpty())
        readCapabilities();
}

void DesktopNotifications::readCapabilities()
{
    // Set before the call, so show() does not ask a second time while the question is pending.
    m_capabilitiesState = Capabilities::Asked;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        m_owner, QLatin1String(ObjectPath), QLatin1String(Interface), QLatin1String(CapabilitiesMethod));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, CallTimeoutMs), this);
    const QString owner = m_owner;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, owner](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        if (owner != m_owner || m_capabilitiesState != Capabilities::Asked)
            return; // asked of a service that has gone since
        const QDBusPendingReply<QStringList> reply = *finished;
        // A service that cannot say is taken to read no markup and play no sound.
        m_capabilities = reply.isError() ? QStringList() : reply.value();
        m_capabilitiesState = Capabilities::Known;
        // Messages queued while the question was open go out now.
        sendNext();
    });
}

// Worked example with maxLength 4 and "Hello world": copying stops at "Hello", one past the limit.
// That is too long, so it is cut to "Hel" and the ellipsis is added, giving four characters.
QString DesktopNotifications::plainText(const QString &text, int maxLength, bool markup, bool keepLineBreaks)
{
    QString plain;
    plain.reserve(qMin(text.size(), maxLength + 1));
    for (const QChar c : text) {
        // Copying one character more than the limit lets the check below tell that text was cut.
        if (plain.size() > maxLength)
            break;
        if (c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            plain += QLatin1Char(' ');
        else if (!isDropped(c, keepLineBreaks))
            plain += c;
    }
    plain = plain.trimmed();
    if (plain.size() > maxLength) {
        plain.truncate(maxLength - 1);
        // Never leave half of a surrogate pair.
        if (!plain.isEmpty() && plain.at(plain.size() - 1).isHighSurrogate())
            plain.chop(1);
        plain += Ellipsis;
    }
    // Escaping comes after the cut, so a body with markup can exceed maxLength; for example, one
    // "&" becomes "&amp;".
    return markup ? plain.toHtmlEscaped() : plain;
}

// False tells the caller to show the message itself. True means it was queued, and any failure
// comes later through failed().
bool DesktopNotifications::show(const Message &message)
{
    if (!isAvailable())
        return false;
    m_waiting << message;
    if (m_capabilitiesState == Capabilities::Unknown)
        readCapabilities();
    sendNext();
    return true;
}

// One call at a time keeps the replaces-id chain in order, since each Notify needs the id that the
// previous reply set.
void DesktopNotifications::sendNext()
{
    if (m_inFlight || m_capabilitiesState != Capabilities::Known || m_waiting.isEmpty())
        return;
    send(m_waiting.takeFirst());
}

void DesktopNotifications::send(const Message &message)
{
    // Body markup is used only where the service says it reads it; the title is always plain.
    const bool markup = m_capabilities.contains(QLatin1String(BodyMarkupCapability));

    // Urgency 1 is the normal level of the notification specification.
    QVariantMap hints{
        {QStringLiteral("desktop-entry"), QLatin1String(DesktopEntry)},
        {QStringLiteral("category"), QLatin1String(Category)},
        {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))},
    };
    // One sound only: the service's where it plays them, else ours once
    // the service has taken the message (a pop-up that takes over plays its own).
    const bool serviceSound = message.sound && m_capabilities.contains(QLatin1String(SoundCapability));
    if (serviceSound)
        hints.insert(QStringLiteral("sound-name"), QLatin1String(SoundName));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);
    const bool ownSound = message.sound && !serviceSound;
    // Larger avatars are scaled to fit MaxAvatarSide on both sides, keeping their shape; smaller
    // ones go as they are.
    if (!message.avatar.isNull()) {
        const QImage avatar =
            message.avatar.width() > MaxAvatarSide || message.avatar.height() > MaxAvatarSide
                ? message.avatar.scaled(MaxAvatarSide, MaxAvatarSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                : message.avatar;
        hints.insert(QStringLiteral("image-data"), QVariant::fromValue(ImageData{avatar}));
    }

    QDBusMessage call = QDBusMessage::createMethodCall(m_owner, QLatin1String(ObjectPath), QLatin1String(Interface),
                                                       QLatin1String(NotifyMethod));
    const PopupContent::Texts texts = PopupContent::splitTitle(message.title, message.content);
    // Arguments follow Notify's order: application name, replaces-id, icon, summary, body, actions
    // as id and label pairs, hints, and -1 for the service's own expiry time.
    call << QString::fromLatin1(AppName) << m_lastId << QString::fromLatin1(DesktopEntry)
         << plainText(texts.title, MaxTitleLength, false, false)
         << plainText(texts.content, MaxBodyLength, markup, true)
         << QStringList{QLatin1String(DefaultAction), tr("Open")} << hints << int(-1);
    // Set before the call, so sendNext holds the queue until the reply handler clears it.
    m_inFlight = true;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, message, ownSound](QDBusPendingCallWatcher *finished) {
                // Cleared before notifyFinished, which may empty the queue when the service
                // stalls; sendNext then finds nothing to send.
                m_inFlight = false;
                if (notifyFinished(finished, message) && ownSound)
                    emit soundWanted();
                sendNext();
            });
}

// True when the service took the message; false after the message has been handed to failed().
bool DesktopNotifications::notifyFinished(QDBusPendingCallWatcher *watcher, const Message &message)
{
    watcher->deleteLater();
    const QDBusPendingReply<uint> reply = *watcher;
    if (reply.isError()) {
        const QDBusError::ErrorType type = reply.error().type();
        qWarning("The desktop's notification service did not take a message (%s); showing it ourselves.",
                 qPrintable(reply.error().name()));
        // A service that does not answer is not asked again until it
        // restarts; an error only loses it this one message.
        if (type == QDBusError::NoReply || type == QDBusError::Timeout || type == QDBusError::TimedOut ||
            type == QDBusError::ServiceUnknown || type == QDBusError::Disconnected)
            m_stalled = true;
        emit failed(message);
        // Those behind it would wait as long.
        if (m_stalled) {
            const QList<Message> waiting = std::exchange(m_waiting, {});
            for (const Message &next : waiting)
                emit failed(next);
        }
        return false;
    }
    // The new notification replaces the last one, so the old id no longer maps to a message. When
    // the service returns the same id, the entry is simply renewed.
    m_messageIds.remove(m_lastId);
    m_lastId = reply.value();
    m_messageIds.insert(m_lastId, message.id);
    return true;
}

// A slot called directly, rather than from a D-Bus message, has an empty sender and is refused, as
// is everything while no service is known.
bool DesktopNotifications::fromService() const
{
    const QDBusMessage current = calledFromDBus() ? message() : QDBusMessage();
    return !m_owner.isEmpty() && current.service() == m_owner;
}

void DesktopNotifications::actionInvoked(uint id, const QString &action)
{
    // Only the default action on a notification that is still tracked reports a click.
    if (!fromService() || action != QLatin1String(DefaultAction) || !m_messageIds.contains(id))
        return;
    emit activated(m_messageIds.value(id));
}

void DesktopNotifications::notificationClosed(uint id, uint)
{
    if (!fromService())
        return;
    // The service may send the action after closing; keep what the user
    // could still click for the notification shown last.
    if (id != m_lastId)
        m_messageIds.remove(id);
}
