/*
 * Runs one capture across all screens. start() builds one shootwidget per screen on first use,
 * then either grabs every screen itself and hands each window its picture, or asks a
 * ScreenshotPortal for one desktop image that showWithPictures cuts into per-screen parts.
 * m_capturing is set by start and cleared only by cancel, so a second start while either path is
 * pending does nothing. Windows are held through QPointer, so ones deleted elsewhere drop out of
 * windows().
 */
#include "screenshot/screencapture.h"

#include "screenshot/screenshotportal.h"
#include "screenshot/shootwidget.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

ScreenCapture::ScreenCapture(Source source, const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_source(source), m_bus(bus)
{
}

ScreenCapture::~ScreenCapture()
{
    // The windows are deleted here; a window already destroyed leaves its QPointer null, and
    // deleting null does nothing.
    for (const QPointer<shootwidget> &window : qAsConst(m_windows))
        delete window.data();
}

ScreenCapture::Source ScreenCapture::defaultSource()
{
    return sourceFor(QGuiApplication::platformName(), qEnvironmentVariable("XDG_SESSION_TYPE"),
                     qEnvironmentVariable("WAYLAND_DISPLAY"));
}

ScreenCapture::Source ScreenCapture::sourceFor(const QString &platformName, const QString &sessionType,
                                               const QString &waylandDisplay)
{
    // Any one sign is enough: platform "xcb" under XWayland with WAYLAND_DISPLAY set still chooses
    // the portal.
    const bool wayland = platformName.startsWith(QLatin1String("wayland")) ||
                         sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0 ||
                         !waylandDisplay.isEmpty();
    return wayland ? Source::Portal : Source::Screen;
}

QList<shootwidget *> ScreenCapture::windows() const
{
    QList<shootwidget *> live;
    for (const QPointer<shootwidget> &window : m_windows)
        if (window)
            live << window;
    return live;
}

void ScreenCapture::createWindows()
{
    // Screens added later get no window until the program restarts.
    for (QScreen *screen : QGuiApplication::screens()) {
        auto *window = new shootwidget(screen);
        window->winId(); // the native window, so it can be put on its screen
        if (QWindow *handle = window->windowHandle())
            handle->setScreen(screen);
        window->move(screen->geometry().topLeft());
        window->resize(screen->geometry().size());
        // A finishing window emits finishShotPixmap and then cancelScreenShot, so finished reaches
        // listeners before cancel hides the windows.
        connect(window, &shootwidget::finishShotPixmap, this, &ScreenCapture::finished);
        connect(window, &shootwidget::cancelScreenShot, this, &ScreenCapture::cancel);
        m_windows.append(window);
    }
}

void ScreenCapture::start()
{
    if (m_capturing)
        return;
    // Set before the portal request, so that a start during the asynchronous wait returns early.
    m_capturing = true;
    if (windows().isEmpty())
        createWindows();

    if (m_source == Source::Portal) {
        if (!m_portal) {
            m_portal = new ScreenshotPortal(m_bus, this);
            m_portal->setTimeout(m_portalTimeoutMs);
            connect(m_portal, &ScreenshotPortal::finished, this, &ScreenCapture::showWithPictures);
            connect(m_portal, &ScreenshotPortal::failed, this, &ScreenCapture::portalFailed);
        }
        m_portal->request();
        return;
    }

    // Every screen is read before any capture window covers one.
    const QList<shootwidget *> live = windows();
    QList<QPixmap> pictures;
    for (shootwidget *window : live) {
        QScreen *screen = window->captureScreen();
        // A window without a screen gets a null picture, which beginCapture refuses, so that
        // window stays hidden.
        pictures << (screen ? screen->grabWindow(0) : QPixmap());
    }
    bool shown = false;
    for (int i = 0; i < live.size(); ++i)
        shown = live.at(i)->beginCapture(pictures.at(i)) || shown;
    if (!shown) {
        qWarning("Screen capture: no screen could be read");
        cancel();
    }
}

void ScreenCapture::setPortalTimeout(int milliseconds)
{
    m_portalTimeoutMs = milliseconds;
    if (m_portal)
        m_portal->setTimeout(milliseconds);
}

void ScreenCapture::showWithPictures(const QImage &desktop)
{
    if (!m_capturing)
        return;
    // The union of all screen rectangles in logical coordinates, the space that screenPart maps
    // onto the portal image.
    QRect desktopGeometry;
    for (QScreen *screen : QGuiApplication::screens())
        desktopGeometry = desktopGeometry.united(screen->geometry());

    bool shown = false;
    for (shootwidget *window : windows()) {
        QScreen *screen = window->captureScreen();
        if (!screen)
            continue;
        const QRect part = ScreenshotPortal::screenPart(desktopGeometry, desktop.size(), screen->geometry());
        QPixmap picture = QPixmap::fromImage(desktop.copy(part));
        // The portal's scale need not be the screen's: crops use the picture's own.
        const qreal ratio = qreal(part.width()) / qMax(1, screen->geometry().width());
        picture.setDevicePixelRatio(ratio);
        shown = window->beginCapture(picture, ratio) || shown;
    }
    if (!shown)
        cancel();
}

void ScreenCapture::portalFailed(const QString &reason)
{
    // Said once: with no portal every later start fails the same way.
    static bool told = false;
    if (!told) {
        told = true;
        qWarning("Screen capture through the desktop portal failed: %s", qPrintable(reason));
    }
    cancel();
}

void ScreenCapture::cancel()
{
    for (shootwidget *window : windows())
        window->endCapture();
    m_capturing = false;
}
