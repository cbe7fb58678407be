#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QTimer>

class QDBusPendingCallWatcher;

// Takes a picture of the whole desktop through the desktop portal, for
// sessions (Wayland) in which the toolkit cannot read the screen. The
// portal answers later with a Response signal that names an image file.
class ScreenshotPortal : public QObject
{
    Q_OBJECT

public:
    // Long enough for the desktop to ask the user's permission once.
    static constexpr int DefaultTimeoutMs = 120000;

    explicit ScreenshotPortal(const QDBusConnection &bus, QObject *parent = nullptr);
    // An answer later than this ends the request as failed.
    void setTimeout(int milliseconds) { m_timeout.setInterval(milliseconds); }

    // Asks for one picture; `finished` or `failed` follows, once.
    void request();
    bool isBusy() const { return !m_requestPath.isEmpty(); }

    // The part of a desktop picture that shows one screen.
    static QRect screenPart(const QRect &desktop, const QSize &imageSize, const QRect &screen);

signals:
    void finished(const QImage &image);
    void failed(const QString &reason);

private slots:
    void handleResponse(uint response, const QVariantMap &results);

private:
    void callReturned(QDBusPendingCallWatcher *watcher);
    void listenOn(const QString &path);
    void stopListening();
    void fail(const QString &reason);

    QDBusConnection m_bus;
    QString m_requestPath;
    int m_serial = 0;
    QTimer m_timeout;
};
