#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QStringList>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

// Messages shown through the desktop's notification service
// (org.freedesktop.Notifications), so they land in its notification centre,
// its history and its own do-not-disturb. Only the service's current owner is
// listened to: any program on the bus can send signals that look like its.
// When no service runs, or it fails or does not answer, the caller is told
// and shows its own pop-up instead; the message is not lost.
class DesktopNotifications : public QObject, protected QDBusContext
{
    Q_OBJECT

public:
    struct Message {
        QString id; // handed back when the notification is clicked
        // As the page gave them (what a pop-up shows, should it take over).
        QString icon;
        QString title;
        QString content;
        QImage avatar;
        bool sound = false;
    };

    // How the user wants messages shown. Built-in pop-ups wherever the
    // client can place them; on native Wayland a window cannot place itself
    // in the screen's corner, so there the desktop's notifications.
    enum class Style { Popups, Desktop };
    static Style chosenStyle();
    static Style defaultStyle(const QString &platformName);
    static void setChosenStyle(Style style);

    explicit DesktopNotifications(const QDBusConnection &bus, QObject *parent = nullptr);

    // Whether a service owns the name now and has not stopped answering.
    bool isAvailable() const;
    // Sends the message; false at once when no service can take it.
    bool show(const Message &message);

    // Texts go out as plain text: control characters dropped (line breaks
    // kept in the body), markup escaped where the service would read it, and
    // cut to a length a notification can show.
    static QString plainText(const QString &text, int maxLength, bool markup, bool keepLineBreaks);
    // The avatar of a data:image icon; other icons would have to be fetched
    // first, which would hold the notification back.
    static QImage avatarOf(const QString &icon);

    static constexpr char ServiceName[] = "org.freedesktop.Notifications";
    static constexpr char ObjectPath[] = "/org/freedesktop/Notifications";
    static constexpr char Interface[] = "org.freedesktop.Notifications";
    static constexpr char AppName[] = "Kestrelhub";
    static constexpr char DesktopEntry[] = "kestrelhub";
    static constexpr char Category[] = "im.received";
    static constexpr char SoundName[] = "message-new-instant";
    static constexpr char DefaultAction[] = "default";
    static constexpr int CallTimeoutMs = 2000;
    static constexpr int MaxTitleLength = 120;
    static constexpr int MaxBodyLength = 400;
    static constexpr int MaxAvatarSide = 96;

signals:
    // The "default" action of one of our notifications: the user clicked it.
    void activated(const QString &messageId);
    // The service did not take the message (an error, no answer, gone).
    void failed(const DesktopNotifications::Message &message);
    // The service plays no sounds: the message's sound is ours to play.
    void soundWanted();

private slots:
    void actionInvoked(uint id, const QString &action);
    void notificationClosed(uint id, uint reason);

private:
    void ownerChanged(const QString &newOwner);
    void readCapabilities();
    void send(const Message &message);
    void sendNext();
    // False when the service did not take the message.
    bool notifyFinished(QDBusPendingCallWatcher *watcher, const Message &message);
    bool fromService() const;

    QDBusConnection m_bus;
    QDBusServiceWatcher *m_watcher = nullptr;
    QString m_owner;
    bool m_stalled = false;
    enum class Capabilities { Unknown, Asked, Known };
    Capabilities m_capabilitiesState = Capabilities::Unknown;
    QStringList m_capabilities;
    // Messages waiting for the service's capabilities (asked once per owner)
    // or for the answer to the one before, whose id the next one replaces.
    QList<Message> m_waiting;
    bool m_inFlight = false;
    // The notification shown last, replaced by the next one; and which
    // message each live notification of ours stands for.
    uint m_lastId = 0;
    QHash<uint, QString> m_messageIds;
};

Q_DECLARE_METATYPE(DesktopNotifications::Message)
