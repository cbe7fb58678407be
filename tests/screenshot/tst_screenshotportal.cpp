#include "screenshot/screencapture.h"
#include "screenshot/shootwidget.h"
#include "testenvironment.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>

namespace
{

constexpr char PortalService[] = "org.freedesktop.portal.Desktop";
constexpr char PortalPath[] = "/org/freedesktop/portal/desktop";

// Counted over the whole run, so the no-portal test's expected count of 1 holds only because it
// runs first among the slots that can warn.
int portalWarnings = 0;
QtMessageHandler previousHandler = nullptr;

// Counts only warnings that mention the desktop portal, then passes every message on to the
// earlier handler so test output is unchanged; previousHandler is set by qInstallMessageHandler in
// initTestCase before any message can arrive here.
void countPortalWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.contains(QLatin1String("desktop portal")))
        ++portalWarnings;
    previousHandler(type, context, message);
}

} // namespace

// The desktop portal as the tests need it: answers every Screenshot call
// with a Response signal on the request path the caller can predict.
class StandInPortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")

public:
    explicit StandInPortal(const QDBusConnection &bus) : m_bus(bus) {}

    // Response code sent back: 0 in the success tests, 1 and 2 in the cancelled and refused rows.
    uint response = 0;
    QString uri;
    // When false, Screenshot records the call but sends nothing, so a test can answer by hand
    // later, from any connection, or never.
    bool answers = true;
    // Reset by tests before a start so they can check that exactly one request reached the portal.
    int calls = 0;
    QVariantMap lastOptions;
    QString lastPath;

    // The answer to the last call, sent on `bus` (the portal's own, or another).
    void answer(QDBusConnection bus) const
    {
        // The signal is emitted on lastPath from whichever connection `bus` is, so a test can send
        // a Response on the right path but from a different sender.
        QDBusMessage signal = QDBusMessage::createSignal(lastPath, QStringLiteral("org.freedesktop.portal.Request"),
                                                         QStringLiteral("Response"));
        signal << response << QVariantMap{{QStringLiteral("uri"), uri}};
        bus.send(signal);
    }

public slots:
    // Builds the request path from the caller's unique name without its leading colon, dots turned
    // into underscores, plus the handle_token option; e.g. sender ":1.42" with token "t1" gives
    // /org/freedesktop/portal/desktop/request/1_42/t1.
    QDBusObjectPath Screenshot(const QString &parentWindow, const QVariantMap &options, const QDBusMessage &message)
    {
        Q_UNUSED(parentWindow)
        ++calls;
        lastOptions = options;
        const QString sender = message.service().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path = QLatin1String(PortalPath) + QLatin1String("/request/") + sender + QLatin1Char('/') +
                             options.value(QStringLiteral("handle_token")).toString();
        lastPath = path;
        // The zero timer defers the Response until after this slot has returned, so the reply
        // carrying the request path is sent before the signal.
        if (answers)
            QTimer::singleShot(0, this, [this] { answer(m_bus); });
        return QDBusObjectPath(path);
    }

private:
    // The "portal" connection; automatic answers always come from the name that owns the portal
    // service.
    QDBusConnection m_bus;
};

// The capture where the toolkit cannot read the screen: the picture comes
// from the desktop portal, here a stand-in on a private bus.
class TestScreenshotPortal : public QObject
{
    Q_OBJECT

    QProcess m_daemon;
    QString m_address;
    QTemporaryDir m_folder;
    // Null until startPortal runs; every later test starts with QVERIFY(m_portal), so they fail if
    // run without it.
    std::unique_ptr<StandInPortal> m_portal;

    // connectToBus with the same name hands back the existing "client" connection, so all captures
    // share one connection, closed in cleanupTestCase.
    QDBusConnection clientBus() const { return QDBusConnection::connectToBus(m_address, QStringLiteral("client")); }

    // Covers the union of all screens at the primary screen's ratio; each pixel carries its own x
    // % 256 and y % 256 with blue 77, so any cut-out can be compared pixel for pixel, e.g. pixel
    // (300, 10) is rgb(44, 10, 77).
    static QImage desktopPicture()
    {
        QRect desktop;
        for (QScreen *screen : QGuiApplication::screens())
            desktop = desktop.united(screen->geometry());
        const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
        QImage image(desktop.size() * ratio, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x % 256, y % 256, 77));
        return image;
    }

private slots:
    void initTestCase()
    {
        // --print-address=1 makes the daemon write its bus address as the first line on stdout.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(m_daemon.waitForStarted());
        // The address line may arrive after the process has started, so readLine waits for it.
        QTRY_VERIFY(m_daemon.canReadLine());
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QVERIFY(clientBus().isConnected());
        // Installed only once the bus works; the previous handler is restored first thing in
        // cleanup.
        previousHandler = qInstallMessageHandler(countPortalWarnings);
    }

    void cleanupTestCase()
    {
        qInstallMessageHandler(previousHandler);
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }

    void sourceBySession_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("sessionType");
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<bool>("portal");
        // The rows expect the portal whenever the platform is a Wayland one, the session type says
        // Wayland in any case, or WAYLAND_DISPLAY is set, even with the xcb platform; only xcb
        // without any Wayland hint reads the screen directly.
        QTest::newRow("X11 session") << "xcb"
                                     << "x11"
                                     << "" << false;
        QTest::newRow("no session type") << "xcb"
                                         << ""
                                         << "" << false;
        QTest::newRow("Wayland platform") << "wayland"
                                          << "wayland"
                                          << "wayland-0" << true;
        QTest::newRow("Wayland EGL platform") << "wayland-egl"
                                              << ""
                                              << "" << true;
        QTest::newRow("XWayland, by session type") << "xcb"
                                                   << "Wayland"
                                                   << "" << true;
        QTest::newRow("XWayland, by display") << "xcb"
                                              << ""
                                              << "wayland-1" << true;
    }

    void sourceBySession()
    {
        QFETCH(QString, platform);
        QFETCH(QString, sessionType);
        QFETCH(QString, waylandDisplay);
        QFETCH(bool, portal);
        QCOMPARE(ScreenCapture::sourceFor(platform, sessionType, waylandDisplay) == ScreenCapture::Source::Portal,
                 portal);
    }

    // Before the stand-in portal comes up: nothing serves the portal yet.
    void withoutPortalTheCaptureEndsAndIsLoggedOnce()
    {
        // Nothing owns the portal service yet; two attempts are made, yet the warning must be
        // logged once.
        ScreenCapture capture(ScreenCapture::Source::Portal, clientBus());
        for (int attempt = 0; attempt < 2; ++attempt) {
            capture.start();
            QTRY_VERIFY(!capture.isCapturing());
            for (shootwidget *window : capture.windows())
                QVERIFY(!window->isVisible());
        }
        QCOMPARE(portalWarnings, 1);

        // A connection named "nowhere" was never opened, so start must return with no capture
        // running.
        ScreenCapture noBus(ScreenCapture::Source::Portal, QDBusConnection(QStringLiteral("nowhere")));
        noBus.start();
        QVERIFY(!noBus.isCapturing());
    }

    void startPortal()
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("portal"));
        QVERIFY(bus.isConnected());
        m_portal = std::make_unique<StandInPortal>(bus);
        // ExportAllSlots exposes the Screenshot slot as the D-Bus method.
        QVERIFY(bus.registerObject(QLatin1String(PortalPath), m_portal.get(), QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QLatin1String(PortalService)));
    }

    void portalPictureIsCaptured()
    {
        QVERIFY(m_portal);
        const QImage desktop = desktopPicture();
        const QString file = m_folder.filePath(QStringLiteral("desktop.png"));
        QVERIFY(desktop.save(file));
        m_portal->response = 0;
        m_portal->uri = QUrl::fromLocalFile(file).toString();
        m_portal->calls = 0;

        ScreenCapture capture(ScreenCapture::Source::Portal, clientBus());
        QSignalSpy finished(&capture, &ScreenCapture::finished);
        capture.start();
        capture.start(); // a second start while the portal works is ignored
        QVERIFY(capture.isCapturing());
        const QList<shootwidget *> windows = capture.windows();
        QCOMPARE(windows.size(), QGuiApplication::screens().size());
        for (shootwidget *window : windows)
            QTRY_VERIFY(window->isVisible());
        QCOMPARE(m_portal->calls, 1);
        // The capture asks the portal for a picture without showing the portal's own dialog.
        QCOMPARE(m_portal->lastOptions.value(QStringLiteral("interactive")).toBool(), false);

        shootwidget *window = windows.first();
        const QRect part = window->captureScreen()->geometry();
        const qreal ratio = window->captureScreen()->devicePixelRatio();
        // Each window shows the part of the desktop picture under its screen, scaled by that
        // screen's ratio.
        QCOMPARE(window->grabbedImage().toImage().convertToFormat(QImage::Format_RGB32),
                 desktop.copy(QRect(part.topLeft() * ratio, part.size() * ratio)));

        QVERIFY(QTest::qWaitForWindowActive(window));
        // Pressing at (30, 30) and releasing at (90, 70) selects a 60 by 40 rectangle; the move
        // event carries the held left button as a drag would.
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
        QMouseEvent moveEvent(QEvent::MouseMove, QPoint(90, 70), window->mapToGlobal(QPoint(90, 70)), Qt::NoButton,
                              Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &moveEvent);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(90, 70));
        window->shootScreen();
        // shootScreen emits finished before it returns, so the count is checked at once, without
        // waiting.
        QCOMPARE(finished.count(), 1);
        // The pixmap holds device pixels: 60 by 40 times the window's ratio, e.g. 120 by 80 at
        // ratio 2.
        QCOMPARE(finished.first().first().value<QPixmap>().size(), QSize(60, 40) * window->pixelRatio());
        QVERIFY(!capture.isCapturing());
        QVERIFY(!window->isVisible());
    }

    // The portal's picture may be at another scale than the screen (with
    // fractional scaling): the selection is cut from the picture at the
    // picture's own ratio, so a selected red square comes out red and at
    // the picture's size.
    void pictureAtItsOwnScale_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("1") << 1.0;
        QTest::newRow("1.25") << 1.25;
        QTest::newRow("1.5") << 1.5;
        QTest::newRow("2") << 2.0;
    }
    void pictureAtItsOwnScale()
    {
        QFETCH(qreal, ratio);
        QVERIFY(m_portal);
        QRect desktopGeometry;
        for (QScreen *screen : QGuiApplication::screens())
            desktopGeometry = desktopGeometry.united(screen->geometry());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect square(100, 100, 100, 100); // in the window
        QImage desktop(desktopGeometry.size() * ratio, QImage::Format_RGB32);
        desktop.fill(Qt::gray);
        // The square's place in the picture is the primary screen's offset in the desktop plus the
        // square's offset in the window, all scaled; e.g. at ratio 1.5 with the primary screen at
        // the desktop origin the red square spans (150, 150) to (300, 300).
        const QPoint origin = (screen.topLeft() - desktopGeometry.topLeft() + square.topLeft()) * ratio;
        {
            QPainter painter(&desktop);
            painter.fillRect(QRect(origin, square.size() * ratio), Qt::red);
        }
        const QString file = m_folder.filePath(QStringLiteral("scaled.png"));
        QVERIFY(desktop.save(file));
        m_portal->response = 0;
        m_portal->uri = QUrl::fromLocalFile(file).toString();

        ScreenCapture capture(ScreenCapture::Source::Portal, clientBus());
        QSignalSpy finished(&capture, &ScreenCapture::finished);
        capture.start();
        shootwidget *window = nullptr;
        // The square was drawn relative to the primary screen, so the selection must be made in
        // that screen's window.
        for (shootwidget *each : capture.windows())
            if (each->captureScreen() == QGuiApplication::primaryScreen())
                window = each;
        QVERIFY(window);
        QTRY_VERIFY(window->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, square.topLeft());
        const QPoint end = square.topLeft() + QPoint(square.width(), square.height());
        QMouseEvent moveEvent(QEvent::MouseMove, end, window->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(window, &moveEvent);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, end);
        QCOMPARE(window->selection(), square);
        window->shootScreen();
        QCOMPARE(finished.count(), 1);

        QImage pasted = finished.first().first().value<QPixmap>().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(pasted.size(), square.size() * ratio);
        QImage red(pasted.size(), QImage::Format_RGB32);
        red.fill(Qt::red);
        // Comparing the whole image with pure red also catches a gray edge from cutting at the
        // screen's ratio instead of the picture's.
        QVERIFY(pasted == red);
        QVERIFY(!capture.isCapturing());
    }

    // Another program on the bus answers first, on the same request path:
    // only the portal's own answer counts.
    void onlyThePortalMayAnswer()
    {
        QVERIFY(m_portal);
        const QString genuine = m_folder.filePath(QStringLiteral("desktop.png"));
        const QString forged = m_folder.filePath(QStringLiteral("forged.png"));
        QImage forgedPicture(desktopPicture().size(), QImage::Format_RGB32);
        forgedPicture.fill(Qt::magenta);
        QVERIFY(forgedPicture.save(forged));

        // Answers are sent by hand, the intruder's magenta picture first and then the genuine one
        // from the portal's own connection, both on the same request path.
        m_portal->answers = false;
        m_portal->calls = 0;
        ScreenCapture capture(ScreenCapture::Source::Portal, clientBus());
        capture.start();
        QTRY_COMPARE(m_portal->calls, 1);

        QDBusConnection intruder = QDBusConnection::connectToBus(m_address, QStringLiteral("intruder"));
        QVERIFY(intruder.isConnected());
        m_portal->response = 0;
        m_portal->uri = QUrl::fromLocalFile(forged).toString();
        m_portal->answer(intruder);
        m_portal->uri = QUrl::fromLocalFile(genuine).toString();
        m_portal->answer(QDBusConnection(QStringLiteral("portal")));
        m_portal->answers = true;

        shootwidget *window = capture.windows().first();
        QTRY_VERIFY(window->isVisible());
        // A magenta pixel here would mean the intruder's answer was taken.
        QCOMPARE(window->grabbedImage().toImage().pixel(10, 10), desktopPicture().pixel(10, 10));
        capture.cancel();
        QDBusConnection::disconnectFromBus(QStringLiteral("intruder"));
    }

    // A portal that takes the call but never answers: the capture ends
    // when the wait is over, and a late answer changes nothing.
    void silentPortalEndsTheCapture()
    {
        QVERIFY(m_portal);
        m_portal->answers = false;
        m_portal->calls = 0;
        ScreenCapture capture(ScreenCapture::Source::Portal, clientBus());
        // Shortens the wait for the Response to 300 ms so the test ends quickly.
        capture.setPortalTimeout(300);
        capture.start();
        QTRY_COMPARE(m_portal->calls, 1);
        QTRY_VERIFY(!capture.isCapturing());

        m_portal->response = 0;
        m_portal->uri = QUrl::fromLocalFile(m_folder.filePath(QStringLiteral("desktop.png"))).toString();
        // The late answer goes out on the ended request's path; the start that follows must still
        // get its own answer.
        m_portal->answer(QDBusConnection(QStringLiteral("portal")));
        m_portal->answers = true;
        capture.start(); // the next request is answered as usual
        QTRY_VERIFY(capture.isCapturing() && capture.windows().first()->isVisible());
        capture.cancel();
    }

    void refusedOrUnreadableAnswerEndsTheCapture_data()
    {
        QTest::addColumn<uint>("response");
        QTest::addColumn<QString>("uri");
        // missing.png is never created, so this uri names a file that does not exist.
        const QString missing = QUrl::fromLocalFile(m_folder.filePath(QStringLiteral("missing.png"))).toString();
        // A readable local file that is not an image.
        const QString notImage = QUrl::fromLocalFile(QStringLiteral(KH_SOURCE_DIR "/README.md")).toString();
        QTest::newRow("cancelled by the user") << 1u << missing;
        QTest::newRow("refused") << 2u << missing;
        QTest::newRow("not a local file") << 0u << QStringLiteral("http://127.0.0.1:1/desktop.png");
        QTest::newRow("file is gone") << 0u << missing;
        QTest::newRow("file is no picture") << 0u << notImage;
        QTest::newRow("no uri") << 0u << QString();
    }

    void refusedOrUnreadableAnswerEndsTheCapture()
    {
        QFETCH(uint, response);
        QFETCH(QString, uri);
        QVERIFY(m_portal);
        m_portal->response = response;
        m_portal->uri = uri;
        ScreenCapture capture(ScreenCapture::Source::Portal, clientBus());
        QSignalSpy finished(&capture, &ScreenCapture::finished);
        capture.start();
        QTRY_VERIFY(!capture.isCapturing());
        for (shootwidget *window : capture.windows())
            QVERIFY(!window->isVisible());
        // A refused or unreadable answer ends the capture without emitting finished.
        QCOMPARE(finished.count(), 0);

        // And the next capture works again.
        m_portal->response = 0;
        m_portal->uri = QUrl::fromLocalFile(m_folder.filePath(QStringLiteral("desktop.png"))).toString();
        capture.start();
        QTRY_VERIFY(capture.windows().first()->isVisible());
        capture.cancel();
    }
};

KH_TEST_MAIN(TestScreenshotPortal)
#include "tst_screenshotportal.moc"
