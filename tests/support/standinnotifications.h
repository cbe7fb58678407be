#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>

// A desktop notification service as far as a client can tell: it owns
// org.freedesktop.Notifications on a bus, records every Notify call, and
// sends ActionInvoked as the user's click would.
class StandInNotifications : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
        uint id = 0; // what the service answered
    };
    enum class Answer { Normally, WithError, Never };

    explicit StandInNotifications(const QDBusConnection &bus, const QStringList &capabilities = {});
    ~StandInNotifications() override;

    // Takes the service's name (again); stop() gives it up.
    bool start();
    void stop();

    QList<Call> calls() const { return m_calls; }
    // Told of each call as it arrives.
    std::function<void(const Call &)> onCall;
    void setAnswer(Answer answer) { m_answer = answer; }
    // Sends ActionInvoked as the service.
    void invokeAction(uint id, const QString &action);
    QString uniqueName() const { return m_bus.baseService(); }

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);

private:
    QDBusConnection m_bus;
    QStringList m_capabilities;
    QList<Call> m_calls;
    Answer m_answer = Answer::Normally;
    uint m_nextId = 1;
    QList<QDBusMessage> m_unanswered;
};

// The signal as anyone on the bus could send it; a targeted one goes to one
// destination without any match rule in between.
QDBusMessage notificationSignal(const QString &name, const QVariantList &arguments,
                                const QString &destination = QString());
