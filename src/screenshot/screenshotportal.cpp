/*
 * Makes one Screenshot call on the desktop portal over D-Bus and turns the portal's later Response
 * signal into finished or failed. request subscribes to the expected request path, starts the
 * timeout and sends the call without waiting; callReturned moves the subscription if the portal
 * chose another path, and handleResponse loads the image file. A non-empty m_requestPath means
 * busy; both fail and handleResponse clear it, so a second answer is ignored.
 */
#include "screenshot/screenshotportal.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QUrl>

namespace
{

constexpr char PortalService[] = "org.freedesktop.portal.Desktop";
constexpr char PortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char ScreenshotInterface[] = "org.freedesktop.portal.Screenshot";
constexpr char RequestInterface[] = "org.freedesktop.portal.Request";
constexpr char RequestPathPrefix[] = "/org/freedesktop/portal/desktop/request/";
constexpr char ResponseSignal[] = "Response";
constexpr char UriResult[] = "uri";

// The portal names the request object after the caller's unique name and
// the token, so the answer can be awaited before the call returns.
QString expectedRequestPath(const QDBusConnection &bus, const QString &token)
{
    QString sender = bus.baseService();
    // For example a base service ":1.42" becomes "1_42", giving the prefix, then "1_42/" and the
    // token.
    sender.remove(0, sender.startsWith(QLatin1Char(':')) ? 1 : 0).replace(QLatin1Char('.'), QLatin1Char('_'));
    return QLatin1String(RequestPathPrefix) + sender + QLatin1Char('/') + token;
}

} // namespace

ScreenshotPortal::ScreenshotPortal(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus)
{
    // A portal that never answers must not keep the capture from ending.
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(DefaultTimeoutMs);
    // fail also drops the subscription, so an answer after the timeout is ignored.
    connect(&m_timeout, &QTimer::timeout, this, [this] { fail(QStringLiteral("no answer in time")); });
}

void ScreenshotPortal::request()
{
    // Only one request at a time, so only one Response is awaited.
    if (isBusy())
        return;
    if (!m_bus.isConnected()) {
        fail(QStringLiteral("no session bus"));
        return;
    }
    // The serial makes each token of this process distinct; the pid separates processes on the
    // same bus.
    const QString token = QStringLiteral("kestrelhub%1_%2").arg(QCoreApplication::applicationPid()).arg(++m_serial);
    // Subscribing before the call, so that a Response sent before the call's reply arrives is not
    // missed.
    listenOn(expectedRequestPath(m_bus, token));
    m_timeout.start();

    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(PortalService), QLatin1String(PortalPath),
                                       QLatin1String(ScreenshotInterface), QStringLiteral("Screenshot"));
    const QVariantMap options{{QStringLiteral("handle_token"), token},
                              {QStringLiteral("interactive"), false},
                              {QStringLiteral("modal"), false}};
    // The first argument, the parent window identifier, is left empty.
    call << QString() << options;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &ScreenshotPortal::callReturned);
}

void ScreenshotPortal::callReturned(QDBusPendingCallWatcher *watcher)
{
    watcher->deleteLater();
    QDBusPendingReply<QDBusObjectPath> reply = *watcher;
    if (reply.isError()) {
        fail(reply.error().message());
        return;
    }
    // Older portals chose the request path themselves.
    const QString path = reply.value().path();
    // Only while still waiting: a response or a failure may already have come.
    if (isBusy() && path != m_requestPath) {
        stopListening();
        listenOn(path);
    }
}

void ScreenshotPortal::listenOn(const QString &path)
{
    m_requestPath = path;
    // Only the portal itself may answer: the match names its service.
    m_bus.connect(QLatin1String(PortalService), path, QLatin1String(RequestInterface), QLatin1String(ResponseSignal),
                  this, SLOT(handleResponse(uint, QVariantMap)));
}

void ScreenshotPortal::stopListening()
{
    if (m_requestPath.isEmpty())
        return;
    m_bus.disconnect(QLatin1String(PortalService), m_requestPath, QLatin1String(RequestInterface),
                     QLatin1String(ResponseSignal), this, SLOT(handleResponse(uint, QVariantMap)));
    m_requestPath.clear();
}

void ScreenshotPortal::handleResponse(uint response, const QVariantMap &results)
{
    if (!isBusy())
        return;
    m_timeout.stop();
    stopListening();
    // 0 means success and 1 a cancellation; any other code is reported with its number.
    if (response != 0) {
        fail(response == 1 ? QStringLiteral("cancelled") : QStringLiteral("refused (%1)").arg(response));
        return;
    }
    // A picture the portal wrote to a local file; nothing else is read.
    const QUrl uri(results.value(QLatin1String(UriResult)).toString());
    if (!uri.isLocalFile()) {
        fail(QStringLiteral("no local picture in the answer"));
        return;
    }
    const QImage image(uri.toLocalFile());
    if (image.isNull()) {
        fail(QStringLiteral("the picture %1 cannot be read").arg(uri.toLocalFile()));
        return;
    }
    emit finished(image);
}

void ScreenshotPortal::fail(const QString &reason)
{
    m_timeout.stop();
    stopListening();
    emit failed(reason);
}

// Example: two 1920x1080 screens side by side give a 3840x1080 desktop; with a 7680x2160 image sx
// and sy are 2, so the right screen at (1920,0) maps to (3840,0) with size 3840x2160. The final
// intersection clips any rounding overshoot to the image.
QRect ScreenshotPortal::screenPart(const QRect &desktop, const QSize &imageSize, const QRect &screen)
{
    if (desktop.isEmpty() || imageSize.isEmpty())
        return {};
    const qreal sx = qreal(imageSize.width()) / desktop.width();
    const qreal sy = qreal(imageSize.height()) / desktop.height();
    const QRect part(qRound((screen.x() - desktop.x()) * sx), qRound((screen.y() - desktop.y()) * sy),
                     qRound(screen.width() * sx), qRound(screen.height() * sy));
    return part.intersected(QRect(QPoint(), imageSize));
}
