#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QKeySequence>
#include <QObject>
#include <QProcessEnvironment>
#include <QTimer>
#include <QVariantMap>

class QDBusPendingCallWatcher;

// System-wide hot keys in Wayland sessions, where no program may grab keys:
// the desktop portal's GlobalShortcuts interface binds them for us (the
// desktop may ask the user first) and tells us when one is pressed. One
// portal session holds all of the client's shortcuts. Only the portal's own
// signals count: any program on the bus can send ones that look like them.
class PortalShortcuts : public QObject, protected QDBusContext
{
    Q_OBJECT

public:
    struct Shortcut {
        QString id;
        QString description;
        QKeySequence preferred;

        bool operator==(const Shortcut &other) const
        {
            return id == other.id && description == other.description && preferred == other.preferred;
        }
    };

    // Wayland, native or through XWayland: X key grabs there only see keys
    // while one of our own windows has the focus.
    static bool isWaylandSession(const QProcessEnvironment &environment);
    // The portal's form of a key combination ("CTRL+ALT+q"); empty when it
    // has no form there.
    static QString trigger(const QKeySequence &sequence);

    explicit PortalShortcuts(const QDBusConnection &bus, QObject *parent = nullptr);

    // Binds the shortcuts (again, if they changed), creating the session
    // first. Unavailable stays so: the portal or its interface is missing.
    void bind(const QList<Shortcut> &shortcuts);
    bool isUnavailable() const { return m_unavailable; }
    // Whether the portal has failed this process's hot keys (for the
    // preferences, which say so).
    static bool unavailableInThisProcess();
    bool isBound() const { return m_bound; }

    static constexpr int TimeoutMs = 30000; // the desktop may ask the user

signals:
    void activated(const QString &id);
    void unavailable();
    void bound();

private slots:
    void handleResponse(uint response, const QVariantMap &results);
    void handleActivated(const QDBusObjectPath &session, const QString &id, qulonglong timestamp,
                         const QVariantMap &options);

private:
    enum class Step { Idle, CreatingSession, Binding };

    void createSession();
    void sendBind();
    void call(const QString &method, const QVariantList &arguments, Step step);
    void listenForResponse(const QString &path);
    void stopListening();
    void fail(const QString &reason);
    bool fromPortal() const;

    QDBusConnection m_bus;
    QString m_portalOwner;
    Step m_step = Step::Idle;
    QString m_requestPath;
    QString m_sessionPath;
    QList<Shortcut> m_wanted;
    QList<Shortcut> m_boundShortcuts;
    bool m_bound = false;
    bool m_unavailable = false;
    int m_serial = 0;
    QTimer m_timeout;
};

Q_DECLARE_METATYPE(PortalShortcuts::Shortcut)
