#include "e2esession.h"
#include "quickaction/jsonreader.h"
#include "quickaction/tasklistmanager.h"
#include "quickaction/tasklistmodel.h"
#include "testenvironment.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QUrlQuery>

// What the stand-in service's project API answers, in each of the ways a
// test can ask for, read the way the client reads it.
class TestProjectFeedService : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_profile;
    std::unique_ptr<E2eSession> m_session;
    QNetworkAccessManager m_network;

    // Status and raw body of one finished reply; status stays 0 when the reply carries no HTTP
    // status.
    struct Answer {
        int status = 0;
        QByteArray body;
    };

    Answer request(const QString &method, const QString &path, const QByteArray &body = QByteArray())
    {
        QNetworkRequest request(QUrl(m_session->serviceUrl() + path));
        // Redirects are not followed, so the login's 303 comes back as the status rather than the
        // page it points to.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        // Any method other than POST becomes a GET and the body is dropped; the form content type
        // is sent on every request, the JSON test configurations included.
        QNetworkReply *reply = method == QLatin1String("POST") ? m_network.post(request, body) : m_network.get(request);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // A reply that has already finished would never emit again and would block the wait for
        // the full 30 s; a reply that is still unfinished after 30 s has no status attribute, so
        // toInt gives 0.
        if (!reply->isFinished())
            finished.wait(30000);
        Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
        reply->deleteLater();
        return answer;
    }

private slots:
    void initTestCase()
    {
        m_session = std::make_unique<E2eSession>(m_profile.root());
        QVERIFY(m_session->startService());
        // Asked before the cookie jar and the login, so the 401 shows that the list needs a
        // session.
        QCOMPARE(request(QStringLiteral("GET"), QStringLiteral("/api/projects")).status, 401);
        // The jar is in place before the login so the session cookie set with its 303 answer is
        // kept for every later request.
        m_network.setCookieJar(new QNetworkCookieJar(&m_network));
        const Answer login = request(QStringLiteral("POST"), QStringLiteral("/login"),
                                     "username=ada&password=pw&email=ada%40example.com&next=%2Fprojects");
        QCOMPARE(login.status, 303);
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("configuration");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("projects"); // -1: the client cannot read it
        QTest::newRow("default") << QByteArray("{\"mode\": \"default\"}") << 200 << 5;
        QTest::newRow("empty") << QByteArray("{\"mode\": \"empty\"}") << 200 << 0;
        QTest::newRow("broken") << QByteArray("{\"mode\": \"broken\"}") << 200 << -1;
        // An error answer is compared by status only: answers() returns before reading the body,
        // so the 0 here is never checked.
        QTest::newRow("error") << QByteArray("{\"mode\": \"error\"}") << 500 << 0;
        QTest::newRow("many") << QByteArray("{\"mode\": \"many\"}") << 200 << 10000;
        QTest::newRow("custom") << QByteArray("{\"mode\": \"custom\", \"body\": \"[{\\\"_id\\\": \\\"x\\\"}]\"}") << 200
                                << 1;
    }

    void answers()
    {
        QFETCH(QByteArray, configuration);
        QFETCH(int, status);
        QFETCH(int, projects);
        QCOMPARE(request(QStringLiteral("POST"), QStringLiteral("/__test/projects"), configuration).status, 200);
        const Answer answer = request(QStringLiteral("GET"), QStringLiteral("/api/projects"));
        QCOMPARE(answer.status, status);
        if (status != 200)
            return;
        QList<TasklistItem *> items;
        const bool readable = TasklistManager::readProjects(QString::fromUtf8(answer.body), &items);
        // Readability must follow the sign of the expected count: -1 must fail to parse, while 0
        // must parse to an empty list.
        QCOMPARE(readable, projects >= 0);
        if (readable)
            QCOMPARE(items.size(), projects);
        // The items belong to the caller once readProjects returns, so they are deleted here
        // whether or not the answer was readable.
        qDeleteAll(items);
    }

    void defaultListHasWhatTheWindowShows()
    {
        QCOMPARE(request(QStringLiteral("POST"), QStringLiteral("/__test/projects"), "{\"mode\": \"default\"}").status,
                 200);
        QList<TasklistItem *> items;
        QVERIFY(TasklistManager::readProjects(
            QString::fromUtf8(request(QStringLiteral("GET"), QStringLiteral("/api/projects")).body), &items));
        bool chinese = false, starred = false, unread = false;
        for (const TasklistItem *item : qAsConst(items)) {
            // name.at(0) needs a non-empty name; the flag is set only by a name that starts with a
            // Han character and also carries pinyin.
            chinese |= item->name.at(0).script() == QChar::Script_Han && !item->pinyin.isEmpty();
            starred |= item->isStar;
            unread |= item->unreadCount > 0;
            QVERIFY(!item->id.isEmpty());
            QVERIFY(item->logo.startsWith(m_session->serviceUrl()));
        }
        QVERIFY(chinese && starred && unread);
        qDeleteAll(items);
    }

    void slowAnswerTakesItsTime()
    {
        QCOMPARE(request(QStringLiteral("POST"), QStringLiteral("/__test/projects"),
                         "{\"mode\": \"slow\", \"delayMs\": 400}")
                     .status,
                 200);
        QElapsedTimer timer;
        timer.start();
        const Answer answer = request(QStringLiteral("GET"), QStringLiteral("/api/projects"));
        // Only the GET is timed, after the configuring POST has finished, so the configured 400 ms
        // delay is the lower bound it must reach.
        QVERIFY(timer.elapsed() >= 400);
        QCOMPARE(answer.status, 200);
        QVERIFY(!QJsonDocument::fromJson(answer.body).array().isEmpty());
    }

    void unknownModeIsRefused()
    {
        QCOMPARE(request(QStringLiteral("POST"), QStringLiteral("/__test/projects"), "{\"mode\": \"later\"}").status,
                 400);
    }
};

KH_TEST_MAIN(TestProjectFeedService)
#include "tst_projectfeed_service.moc"
