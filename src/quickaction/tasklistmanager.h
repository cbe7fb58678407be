#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QPointer>
#include <functional>

class QNetworkAccessManager;
class QNetworkCookieJar;
class QNetworkReply;
class TasklistItem;
class TasklistModel;

// Keeps the quick-action list: the user's projects, fetched from the
// service's project API every five minutes with the session cookies, followed
// by the slash commands. A failed fetch never empties the list.
class TasklistManager : public QObject
{
    Q_OBJECT

public:
    // Gives the session cookie jar, or null while the user has none.
    using CookieJarSource = std::function<QNetworkCookieJar *()>;

    // Project API requests go to the main page address with "/projects"
    // replaced by "/api/projects".
    explicit TasklistManager(QObject *parent = nullptr, CookieJarSource cookieJar = {});

    TasklistModel *model() const { return m_model; }
    // The nine slash commands, in the order the list shows them.
    static QStringList commands();
    // The request address for a main page address; empty when there is none.
    static QString projectApiUrl(const QString &homePage);

    // Reads a project API answer into list items sorted by name (the caller
    // owns them); false if the text is not a readable list of projects.
    static bool readProjects(const QString &json, QList<TasklistItem *> *items);

public slots:
    void init();
    // Asks the service for the list now.
    void fetch();
    void replyFinished(QNetworkReply *reply);
    // The user's session cookies changed (a login): fetch soon, once both
    // cookies are there, instead of at the next refresh.
    void sessionChanged();

signals:
    void downloadcompleted();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void ensureNetwork();
    void appendCommands();

    TasklistModel *m_model;
    CookieJarSource m_cookieJarSource;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkCookieJar> m_sharedJar;
    QBasicTimer m_refreshTimer;
    QBasicTimer m_sessionTimer;
};
