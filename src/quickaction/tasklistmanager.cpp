/*
 * Keeps the quick-action model filled from the service's project API. Startup waits
 * FirstFetchDelayMs before calling init(), which creates the access manager, starts the repeating
 * refresh timer, and fetches only if a cookie jar already exists. Later fetches come from that
 * timer or from the short session timer that sessionChanged() restarts. replyFinished() parses
 * each answer with JsonReader, replaces the model's rows with the sorted projects, and follows
 * them with the slash command rows.
 */
#include "quickaction/tasklistmanager.h"

#include "quickaction/jsonreader.h"
#include "quickaction/tasklistmodel.h"
#include "settings/endpoints.h"
#include "settings/settings.h"

#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QTimerEvent>
#include <algorithm>

namespace
{

constexpr int FirstFetchDelayMs = 3000;
constexpr int RefreshIntervalMs = 300000;
constexpr int SessionSettleMs = 500;
constexpr char EmptyAnswer[] = "[]";

// Shown names come from the translation; the command itself stays in the
// item, which is what the page is told.
const char *const Commands[] = {
    QT_TRANSLATE_NOOP("TasklistManager", "/addtask"),      QT_TRANSLATE_NOOP("TasklistManager", "/addmeeting"),
    QT_TRANSLATE_NOOP("TasklistManager", "/uploadfile"),   QT_TRANSLATE_NOOP("TasklistManager", "/addpost"),
    QT_TRANSLATE_NOOP("TasklistManager", "/project"),      QT_TRANSLATE_NOOP("TasklistManager", "/me"),
    QT_TRANSLATE_NOOP("TasklistManager", "/calendar"),     QT_TRANSLATE_NOOP("TasklistManager", "/inbox"),
    QT_TRANSLATE_NOOP("TasklistManager", "/conversation"),
};

// Missing or mistyped fields read as empty strings, false or 0. An element that is not an object
// still yields an item with every field empty. The caller owns the new item.
TasklistItem *projectFrom(const QVariant &element)
{
    const QVariantMap object = element.toMap();
    auto *item = new TasklistItem;
    item->id = object.value(QStringLiteral("_id")).toString();
    item->name = object.value(QStringLiteral("name")).toString();
    item->pinyin = object.value(QStringLiteral("pinyin")).toString();
    item->logo = object.value(QStringLiteral("logo")).toString();
    item->isStar = object.value(QStringLiteral("isStar")).toBool();
    item->unreadCount = object.value(QStringLiteral("unreadCount")).toInt();
    return item;
}

} // namespace

TasklistManager::TasklistManager(QObject *parent, CookieJarSource cookieJar)
    : QObject(parent), m_model(new TasklistModel(this)), m_cookieJarSource(std::move(cookieJar))
{
    QTimer::singleShot(FirstFetchDelayMs, this, &TasklistManager::init);
}

QStringList TasklistManager::commands()
{
    QStringList list;
    for (const char *command : Commands)
        list << QLatin1String(command);
    return list;
}

// Every occurrence of the page path is replaced. A home page without that path gives an empty
// address, and fetch() then does nothing.
QString TasklistManager::projectApiUrl(const QString &homePage)
{
    const QLatin1String pagePath(Endpoints::HomePagePath);
    if (!homePage.contains(pagePath))
        return QString();
    return QString(homePage).replace(pagePath, QLatin1String(Endpoints::ProjectApiPath));
}

void TasklistManager::ensureNetwork()
{
    if (m_network)
        return;
    m_network = new QNetworkAccessManager(this);
    connect(m_network, &QNetworkAccessManager::finished, this, &TasklistManager::replyFinished);
}

void TasklistManager::init()
{
    ensureNetwork();
    m_refreshTimer.start(RefreshIntervalMs, this);
    // Without a jar no request is sent now; the refresh timer or a later sessionChanged() brings
    // the first fetch.
    if (m_cookieJarSource && m_cookieJarSource())
        fetch();
}

void TasklistManager::timerEvent(QTimerEvent *event)
{
    // Stopping the session timer makes it fire only once per sessionChanged().
    if (event->timerId() == m_sessionTimer.timerId()) {
        m_sessionTimer.stop();
        fetch();
    } else if (event->timerId() == m_refreshTimer.timerId()) {
        fetch();
    } else
        QObject::timerEvent(event);
}

void TasklistManager::sessionChanged()
{
    // Restarting a running QBasicTimer resets it, so a burst of cookie changes less than 500 ms
    // apart gives a single fetch after the last change.
    m_sessionTimer.start(SessionSettleMs, this);
}

void TasklistManager::fetch()
{
    const QString url = projectApiUrl(homePageUrl());
    if (url.isEmpty())
        return;
    ensureNetwork();
    QNetworkCookieJar *jar = m_cookieJarSource ? m_cookieJarSource() : nullptr;
    // The jar is installed only when it differs from the last one, so it is not reparented on
    // every fetch; a deleted jar reads as null through the QPointer and its successor gets
    // installed.
    if (jar && jar != m_sharedJar) {
        // The access manager adopts the jar it is given; the application
        // keeps owning it.
        QObject *owner = jar->parent();
        m_network->setCookieJar(jar);
        // setCookieJar makes the access manager the jar's parent. Putting the earlier parent back
        // keeps the manager from deleting the jar when the manager itself is destroyed.
        jar->setParent(owner);
        m_sharedJar = jar;
    }
    m_network->get(QNetworkRequest(QUrl(url)));
}

bool TasklistManager::readProjects(const QString &json, QList<TasklistItem *> *items)
{
    bool ok = false;
    const QVariantList list = JsonReader::parse(json, &ok).toList();
    if (!ok)
        return false;
    // On a parse failure items is left untouched. On success the projects are appended, and
    // stable_sort keeps projects with equal names in the order the service sent them.
    items->reserve(list.size());
    for (const QVariant &element : list)
        items->append(projectFrom(element));
    // Code-unit order: upper case before lower case, as the web app lists them.
    std::stable_sort(items->begin(), items->end(),
                     [](const TasklistItem *a, const TasklistItem *b) { return a->name < b->name; });
    return true;
}

void TasklistManager::replyFinished(QNetworkReply *reply)
{
    // deleteLater takes effect only back in the event loop, so the reply can still be read below.
    reply->deleteLater();
    if (reply->error() == QNetworkReply::NoError) {
        const QString text = QString::fromUtf8(reply->readAll());
        QList<TasklistItem *> projects;
        // The exact text "[]" is handled like a failure, so an empty answer never clears the
        // projects already shown.
        if (text != QLatin1String(EmptyAnswer) && readProjects(text, &projects)) {
            m_model->clear();
            m_model->addItems(projects);
            appendCommands();
            return;
        }
    }
    // Not rebuilt: the previous list stays; an empty one gets the commands.
    if (m_model->rowCount() == 0)
        appendCommands();
}

// Appends after whatever rows exist. Each item keeps the untranslated command, and its name is
// looked up in this class's translation context. downloadcompleted is emitted only here, so a
// failed fetch with a non-empty list emits nothing.
void TasklistManager::appendCommands()
{
    QList<TasklistItem *> rows;
    for (const char *command : Commands) {
        auto *item = new TasklistItem;
        item->command = QLatin1String(command);
        item->name = tr(command);
        rows << item;
    }
    m_model->addItems(rows);
    emit downloadcompleted();
}
