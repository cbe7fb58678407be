/*
 * Drives the desktop portal's GlobalShortcuts interface over D-Bus. bind stores the wanted list
 * and, when no request is pending, first creates a session or else sends BindShortcuts. Each
 * request is an asynchronous call whose real answer arrives as a Response signal on its request
 * object. m_step and a timeout therefore let only one step run at a time. handleResponse moves
 * from the session to binding, and binds again if the wanted list changed meanwhile. Activated
 * signals from the portal's owner for this session and a bound id come out as activated. The first
 * failure marks the object and the process unavailable, logs and emits unavailable.
 */
#include "hotkeys/portalshortcuts.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>

namespace
{

constexpr char PortalService[] = "org.freedesktop.portal.Desktop";
constexpr char PortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char ShortcutsInterface[] = "org.freedesktop.portal.GlobalShortcuts";
constexpr char RequestInterface[] = "org.freedesktop.portal.Request";
// A request object's path is this prefix followed by the escaped sender and the token.
constexpr char RequestPathPrefix[] = "/org/freedesktop/portal/desktop/request/";
constexpr char ResponseSignal[] = "Response";
constexpr char ActivatedSignal[] = "Activated";
constexpr char SessionHandleResult[] = "session_handle";

// One entry of BindShortcuts' a(sa{sv}).
struct BoundShortcut {
    QString id;
    QVariantMap options;
};

// The shortcut is streamed as a structure, so a QList of them marshals as the a(sa{sv}) array.
QDBusArgument &operator<<(QDBusArgument &argument, const BoundShortcut &shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.options;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, BoundShortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.options;
    argument.endStructure();
    return argument;
}

// The portal names request objects after the caller's unique name and the
// token, so the answer can be awaited before the call returns.
QString requestPath(const QDBusConnection &bus, const QString &token)
{
    QString sender = bus.baseService();
    // For example, the unique name ":1.42" becomes "1_42", and a token t then gives the prefix
    // followed by "1_42/t".
    sender.remove(0, sender.startsWith(QLatin1Char(':')) ? 1 : 0).replace(QLatin1Char('.'), QLatin1Char('_'));
    return QLatin1String(RequestPathPrefix) + sender + QLatin1Char('/') + token;
}

struct KeyName {
    int key;
    const char *name;
};

// Keys whose names differ from Qt's; letters and digits are themselves.
constexpr KeyName KeyNames[] = {
    {Qt::Key_Space, "space"},   {Qt::Key_Return, "Return"}, {Qt::Key_Enter, "KP_Enter"},
    {Qt::Key_Escape, "Escape"}, {Qt::Key_Tab, "Tab"},       {Qt::Key_Backspace, "BackSpace"},
    {Qt::Key_Insert, "Insert"}, {Qt::Key_Delete, "Delete"}, {Qt::Key_Home, "Home"},
    {Qt::Key_End, "End"},       {Qt::Key_PageUp, "Prior"},  {Qt::Key_PageDown, "Next"},
    {Qt::Key_Left, "Left"},     {Qt::Key_Right, "Right"},   {Qt::Key_Up, "Up"},
    {Qt::Key_Down, "Down"},     {Qt::Key_Print, "Print"},   {Qt::Key_Pause, "Pause"},
    {Qt::Key_Minus, "minus"},   {Qt::Key_Plus, "plus"},     {Qt::Key_Comma, "comma"},
    {Qt::Key_Period, "period"}, {Qt::Key_Slash, "slash"},   {Qt::Key_Semicolon, "semicolon"},
};

// This flag is process-wide: set by fail() and read by unavailableInThisProcess().
bool portalFailed = false;

} // namespace

// The type must be a metatype for QVariant::fromValue and for the D-Bus registration in the
// constructor.
Q_DECLARE_METATYPE(BoundShortcut)

bool PortalShortcuts::unavailableInThisProcess()
{
    return portalFailed;
}

bool PortalShortcuts::isWaylandSession(const QProcessEnvironment &environment)
{
    // Either XDG_SESSION_TYPE equal to "wayland" in any case, or a non-empty WAYLAND_DISPLAY,
    // counts as a Wayland session.
    return environment.value(QStringLiteral("XDG_SESSION_TYPE"))
                   .compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0 ||
           !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}

QString PortalShortcuts::trigger(const QKeySequence &sequence)
{
    // An empty result means no preferred trigger, and sendBind then leaves that option out.
    if (sequence.isEmpty())
        return {};
    const int combination = sequence[0];
    const int key = combination & ~int(Qt::KeyboardModifierMask);
    QString name;
    // Letters are lowercased, so Ctrl+Shift+K reads "CTRL+SHIFT+k". Digits stay as they are, and
    // F12 gives "F12".
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        name = QChar(key).toLower();
    else if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        name = QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    // The table overrides the cases above. A key found nowhere gives an empty name and so no
    // trigger.
    for (const KeyName &known : KeyNames)
        if (known.key == key)
            name = QLatin1String(known.name);
    if (name.isEmpty())
        return {};
    // The modifiers always come in the order CTRL, ALT, SHIFT, LOGO, whatever the sequence held.
    QStringList parts;
    if (combination & Qt::ControlModifier)
        parts << QStringLiteral("CTRL");
    if (combination & Qt::AltModifier)
        parts << QStringLiteral("ALT");
    if (combination & Qt::ShiftModifier)
        parts << QStringLiteral("SHIFT");
    if (combination & Qt::MetaModifier)
        parts << QStringLiteral("LOGO");
    parts << name;
    return parts.join(QLatin1Char('+'));
}

PortalShortcuts::PortalShortcuts(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus)
{
    // Both types are registered before any list is marshalled in sendBind.
    qDBusRegisterMetaType<BoundShortcut>();
    qDBusRegisterMetaType<QList<BoundShortcut>>();
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(TimeoutMs);
    // One timer serves every step, and call() restarts it. Silence for TimeoutMs ends the portal
    // for good.
    connect(&m_timeout, &QTimer::timeout, this, [this] { fail(QStringLiteral("the portal did not answer")); });
    // Activated is watched on the portal path for the whole lifetime of the object, and
    // handleActivated filters what arrives.
    m_bus.connect(QLatin1String(PortalService), QLatin1String(PortalPath), QLatin1String(ShortcutsInterface),
                  QLatin1String(ActivatedSignal), this,
                  SLOT(handleActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
}

void PortalShortcuts::bind(const QList<Shortcut> &shortcuts)
{
    m_wanted = shortcuts;
    // An unavailable object ignores the call. A busy one picks up m_wanted when handleResponse
    // finishes the step under way.
    if (m_unavailable || m_step != Step::Idle)
        return; // the bind under way takes up the newest list when it ends
    // The session is created once and reused. A list that is already bound unchanged is not sent
    // again.
    if (m_sessionPath.isEmpty())
        createSession();
    else if (!m_bound || m_boundShortcuts != m_wanted)
        sendBind();
}

void PortalShortcuts::createSession()
{
    QDBusConnectionInterface *bus = m_bus.interface();
    // The owner is the portal's unique bus name; an invalid or empty reply means none runs.
    const QDBusReply<QString> owner = bus ? bus->serviceOwner(QLatin1String(PortalService)) : QDBusReply<QString>();
    if (!owner.isValid() || owner.value().isEmpty()) {
        fail(QStringLiteral("no desktop portal runs"));
        return;
    }
    // The owner is kept so that fromPortal can reject signals from any other sender.
    m_portalOwner = owner.value();
    // The serial gives each request a fresh token, and so a fresh path; the token also serves as
    // the session's handle token.
    const QString token = QStringLiteral("kestrelhub%1_%2").arg(QCoreApplication::applicationPid()).arg(++m_serial);
    const QVariantMap options{{QStringLiteral("handle_token"), token}, {QStringLiteral("session_handle_token"), token}};
    listenForResponse(requestPath(m_bus, token));
    call(QStringLiteral("CreateSession"), {options}, Step::CreatingSession);
}

void PortalShortcuts::sendBind()
{
    QList<BoundShortcut> list;
    for (const Shortcut &shortcut : qAsConst(m_wanted)) {
        QVariantMap options{{QStringLiteral("description"), shortcut.description}};
        // A shortcut with no usable trigger is sent with its description only.
        const QString preferred = trigger(shortcut.preferred);
        if (!preferred.isEmpty())
            options.insert(QStringLiteral("preferred_trigger"), preferred);
        list << BoundShortcut{shortcut.id, options};
    }
    // The list is recorded when it is sent, not when it succeeds, so handleResponse can tell
    // whether a newer list arrived meanwhile.
    m_boundShortcuts = m_wanted;
    const QString token = QStringLiteral("kestrelhub%1_%2").arg(QCoreApplication::applicationPid()).arg(++m_serial);
    listenForResponse(requestPath(m_bus, token));
    // The arguments are the session handle, the shortcuts, an empty parent-window string and the
    // options with the handle token.
    call(QStringLiteral("BindShortcuts"),
         {QVariant::fromValue(QDBusObjectPath(m_sessionPath)), QVariant::fromValue(list), QString(),
          QVariantMap{{QStringLiteral("handle_token"), token}}},
         Step::Binding);
}

void PortalShortcuts::call(const QString &method, const QVariantList &arguments, Step step)
{
    m_step = step;
    m_timeout.start();
    QDBusMessage message = QDBusMessage::createMethodCall(QLatin1String(PortalService), QLatin1String(PortalPath),
                                                          QLatin1String(ShortcutsInterface), method);
    message.setArguments(arguments);
    // The watcher belongs to this object and deletes itself once its reply has been handled.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        // The immediate reply only carries the request object's path; the result comes later in
        // Response.
        const QDBusPendingReply<QDBusObjectPath> reply = *finished;
        if (reply.isError()) {
            // A portal without this interface says so here.
            fail(reply.error().message());
            return;
        }
        // Older portals chose the request path themselves.
        if (m_step != Step::Idle && reply.value().path() != m_requestPath) {
            stopListening();
            listenForResponse(reply.value().path());
        }
    });
}

void PortalShortcuts::listenForResponse(const QString &path)
{
    m_requestPath = path;
    // stopListening must disconnect with these same arguments, so the path is kept in
    // m_requestPath.
    m_bus.connect(QLatin1String(PortalService), path, QLatin1String(RequestInterface), QLatin1String(ResponseSignal),
                  this, SLOT(handleResponse(uint, QVariantMap)));
}

void PortalShortcuts::stopListening()
{
    if (m_requestPath.isEmpty())
        return;
    m_bus.disconnect(QLatin1String(PortalService), m_requestPath, QLatin1String(RequestInterface),
                     QLatin1String(ResponseSignal), this, SLOT(handleResponse(uint, QVariantMap)));
    m_requestPath.clear();
}

bool PortalShortcuts::fromPortal() const
{
    // A direct call from C++ is not from D-Bus and is rejected, as is any signal whose sender is
    // not the portal's owner.
    return calledFromDBus() && !m_portalOwner.isEmpty() && message().service() == m_portalOwner;
}

void PortalShortcuts::handleResponse(uint response, const QVariantMap &results)
{
    // A response is dropped when no step is pending, when it comes from a foreign sender, or when
    // it belongs to another request.
    if (m_step == Step::Idle || !fromPortal() || message().path() != m_requestPath)
        return;
    m_timeout.stop();
    stopListening();
    // The step is read before the reset, because sendBind below sets a new one.
    const Step step = m_step;
    m_step = Step::Idle;
    // Any non-zero code, cancellation included, ends the portal for good.
    if (response != 0) {
        fail(QStringLiteral("the portal refused (%1)").arg(response));
        return;
    }
    if (step == Step::CreatingSession) {
        // The handle comes as a string or an object path, by portal version.
        const QVariant handle = results.value(QLatin1String(SessionHandleResult));
        m_sessionPath =
            handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path() : handle.toString();
        if (m_sessionPath.isEmpty()) {
            fail(QStringLiteral("the portal gave no session"));
            return;
        }
        sendBind();
        return;
    }
    // Reaching here means the Binding step succeeded.
    m_bound = true;
    emit bound();
    // A bind() made during the call changed m_wanted, so the newest list is sent.
    if (m_boundShortcuts != m_wanted)
        sendBind();
}

void PortalShortcuts::handleActivated(const QDBusObjectPath &session, const QString &id, qulonglong,
                                      const QVariantMap &)
{
    // Only activations from the portal's owner for this object's session count.
    if (!fromPortal() || m_sessionPath.isEmpty() || session.path() != m_sessionPath)
        return;
    // An id that is not in the bound list is ignored.
    for (const Shortcut &shortcut : qAsConst(m_boundShortcuts))
        if (shortcut.id == id)
            emit activated(id);
}

void PortalShortcuts::fail(const QString &reason)
{
    m_timeout.stop();
    stopListening();
    m_step = Step::Idle;
    // Only the first failure logs and emits unavailable; later ones only reset the step.
    if (m_unavailable)
        return;
    m_unavailable = true;
    portalFailed = true;
    qWarning("Global hot keys are unavailable: %s. The command-line actions (kestrelhub --toggle-window, "
             "--quick-action, --screen-capture) can be bound in the desktop's keyboard settings instead.",
             qPrintable(reason));
    emit unavailable();
}
