#pragma once

#include "screenshot/screenshotportal.h"

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>

class shootwidget;

// The capture across every screen: one capture window per screen, built on
// the first capture and reused, and the flag that keeps a second start from
// interfering with a capture that runs.
class ScreenCapture : public QObject
{
    Q_OBJECT

public:
    enum class Source { Screen, Portal };

    // Where the pictures come from: the screens themselves (X11), or the
    // desktop portal on `bus` where the toolkit cannot read them (Wayland).
    ScreenCapture(Source source, const QDBusConnection &bus, QObject *parent = nullptr);
    ~ScreenCapture() override;

    // The source this session can use: in a Wayland session (also for a
    // program running through XWayland) only the portal sees other windows.
    static Source defaultSource();
    static Source sourceFor(const QString &platformName, const QString &sessionType, const QString &waylandDisplay);

    // Starts a capture on every screen; does nothing while one runs.
    void start();
    bool isCapturing() const { return m_capturing; }
    QList<shootwidget *> windows() const;
    // How long the portal may take to answer before the capture ends.
    void setPortalTimeout(int milliseconds);

signals:
    // The selected picture, when the user finished.
    void finished(const QPixmap &pixmap);

public slots:
    // Hides every capture window and ends the capture.
    void cancel();

private:
    void createWindows();
    void showWithPictures(const QImage &desktop);
    void portalFailed(const QString &reason);

    Source m_source;
    QDBusConnection m_bus;
    bool m_capturing = false;
    QList<QPointer<shootwidget>> m_windows;
    ScreenshotPortal *m_portal = nullptr;
    int m_portalTimeoutMs = ScreenshotPortal::DefaultTimeoutMs;
};
