#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QObject>

class QDBusPendingCallWatcher;

// Takes a picture of the whole desktop through the desktop portal, for
// sessions (Wayland) in which the toolkit cannot read the screen. The
// portal answers later with a Response signal that names an image file.
class ScreenshotPortal : public QObject
{
    Q_OBJECT

public:
    explicit ScreenshotPortal(const QDBusConnection &bus, QObject *parent = nullptr);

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
};
