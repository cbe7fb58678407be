#include "e2esession.h"
#include "testenvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>

#include <csignal>
#include <memory>

// The stand-in service's protocol, which the run script and every
// end-to-end test rely on.
class TestDevService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void projectsNeedASignedInSession();
    void forgedSignatureIsRefused();
    void recordsRequestsAndPageEvents();
    void queuedMessagesAreHandedOutOnce();
    void streamsDownloads_data();
    void streamsDownloads();
    void stopsOnSigterm();
    void refusesATakenPort();

private:
    // A copy of a finished reply. status is 0 when no HTTP status arrived, for example after the
    // timeout.
    struct Reply {
        int status = 0;
        QByteArray body;
        QNetworkReply::RawHeaderPair header(const QByteArray &name) const;
        QList<QNetworkReply::RawHeaderPair> headers;
    };
    Reply send(const QByteArray &method, const QString &path, const QByteArray &body = {},
               const QByteArray &contentType = {});
    QJsonArray eventsOfType(const QString &type) const;

    QTemporaryDir m_profile;
    std::unique_ptr<E2eSession> m_session;
    QNetworkAccessManager m_network; // keeps the session cookies between requests
};

// Header names compare case-insensitively and the first match wins. With no match it returns an
// empty pair, so .second is an empty array.
QNetworkReply::RawHeaderPair TestDevService::Reply::header(const QByteArray &name) const
{
    for (const auto &pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair;
    }
    return {};
}

void TestDevService::initTestCase()
{
    // One service serves every slot, and its port must be known before any URL is built.
    m_session = std::make_unique<E2eSession>(m_profile.path());
    QVERIFY(m_session->startService());
    QVERIFY(m_session->servicePort() > 0);
    m_network.setProxy(QNetworkProxy::NoProxy);
    // The test reads the redirects themselves (Qt 6 would follow them).
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

void TestDevService::init()
{
    // The manager takes the new jar, so each slot begins signed out.
    m_network.setCookieJar(new QNetworkCookieJar);
    m_session->resetEvents();
}

TestDevService::Reply TestDevService::send(const QByteArray &method, const QString &path, const QByteArray &body,
                                           const QByteArray &contentType)
{
    // path is appended to the service URL as given, so it can carry a query that is already
    // percent-encoded.
    QNetworkRequest request(QUrl(m_session->serviceUrl() + path));
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    QNetworkReply *reply = m_network.sendCustomRequest(request, method, body);
    // Waits for finished or 30 seconds, whichever comes first. After a timeout, the reply is read
    // as it stands and is still deleted.
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    Reply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.headers = reply->rawHeaderPairs();
    delete reply;
    return result;
}

QJsonArray TestDevService::eventsOfType(const QString &type) const
{
    QJsonArray matching;
    for (const QJsonValue &event : m_session->events()) {
        if (event[QLatin1String("type")].toString() == type)
            matching.append(event);
    }
    return matching;
}

void TestDevService::projectsNeedASignedInSession()
{
    // Without a session cookie the API answers 401.
    QCOMPARE(send("GET", QStringLiteral("/api/projects")).status, 401);

    // The form's next value, %2Ffiles, comes back decoded as the Location of the 303 answer.
    const Reply login = send("POST", QStringLiteral("/login"),
                             "username=alice&password=s3cret&email=alice%40example.test&next=%2Ffiles",
                             "application/x-www-form-urlencoded");
    QCOMPARE(login.status, 303);
    QCOMPARE(login.header("Location").second, QByteArray("/files"));
    // Sign-in sets exactly a session cookie and its .sig companion. The names are sorted, so their
    // arrival order does not matter.
    const QList<QNetworkCookie> cookies = m_network.cookieJar()->cookiesForUrl(QUrl(m_session->serviceUrl()));
    QStringList names;
    for (const QNetworkCookie &cookie : cookies)
        names << QString::fromLatin1(cookie.name());
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("KESTRELHUB_SESSIONID"), QStringLiteral("KESTRELHUB_SESSIONID.sig")}));

    const Reply projects = send("GET", QStringLiteral("/api/projects"));
    QCOMPARE(projects.status, 200);
    const QJsonArray list = QJsonDocument::fromJson(projects.body).array();
    QVERIFY(!list.isEmpty());
    for (const QJsonValue &project : list) {
        for (const char *member : {"_id", "name", "pinyin", "logo"})
            QVERIFY2(project[QLatin1String(member)].isString(), member);
        QVERIFY(project[QLatin1String("isStar")].isBool());
        QVERIFY(project[QLatin1String("unreadCount")].isDouble());
    }

    // The login is recorded once, with the username and email decoded, and the password appears
    // nowhere in the stored data.
    const QJsonArray logins = eventsOfType(QStringLiteral("login"));
    QCOMPARE(logins.size(), 1);
    const QJsonObject login0 = logins[0].toObject()[QLatin1String("data")].toObject();
    QCOMPARE(login0[QLatin1String("username")].toString(), QStringLiteral("alice"));
    QCOMPARE(login0[QLatin1String("email")].toString(), QStringLiteral("alice@example.test"));
    QVERIFY(!QJsonDocument(login0).toJson().contains("s3cret"));
}

void TestDevService::forgedSignatureIsRefused()
{
    QVERIFY(send("POST", QStringLiteral("/login"), "username=bob&password=pw", "application/x-www-form-urlencoded")
                .status == 303);
    QList<QNetworkCookie> cookies = m_network.cookieJar()->cookiesForUrl(QUrl(m_session->serviceUrl()));
    QCOMPARE(cookies.size(), 2);
    for (QNetworkCookie &cookie : cookies) {
        // Replaces only the signature with a same-length value the service did not issue; the
        // session cookie stays unchanged.
        if (cookie.name().endsWith(".sig"))
            cookie.setValue(QByteArray(cookie.value().size(), '0'));
    }
    m_network.cookieJar()->setCookiesFromUrl(cookies, QUrl(m_session->serviceUrl()));
    QCOMPARE(send("GET", QStringLiteral("/api/projects")).status, 401);
}

void TestDevService::recordsRequestsAndPageEvents()
{
    // Sent directly rather than through send so that User-Agent and Accept-Language can be set,
    // and the recorded event must echo them.
    QNetworkRequest request(QUrl(m_session->serviceUrl() + QStringLiteral("/projects?x=1&y=%20")));
    request.setRawHeader("User-Agent", "TestAgent/1.0");
    request.setRawHeader("Accept-Language", "zh-CN,en-US;q=0.9");
    QNetworkReply *reply = m_network.get(request);
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QVERIFY(reply->readAll().contains("<title>Projects - Kestrelhub</title>"));
    delete reply;
    // Only the page request and the accepted record make up the two events checked below. The
    // stylesheet and the refused non-JSON record add none.
    send("GET", QStringLiteral("/css/app.css")); // assets are not recorded

    // data.id is itself JSON text with a quote, a backslash and a newline, and it must come back
    // as the same string.
    const QByteArray record = R"({"type":"gotoMessage","data":{"id":"{\"id\":\"a'b\\\\c\\n\"}"}})";
    QCOMPARE(send("POST", QStringLiteral("/__test/record"), record, "application/json").status, 200);
    QCOMPARE(send("POST", QStringLiteral("/__test/record"), "not json", "application/json").status, 400);

    const QJsonArray events = m_session->events();
    QCOMPARE(events.size(), 2);
    const QJsonObject first = events[0].toObject();
    QCOMPARE(first[QLatin1String("type")].toString(), QStringLiteral("request"));
    const QJsonObject data = first[QLatin1String("data")].toObject();
    QCOMPARE(data[QLatin1String("method")].toString(), QStringLiteral("GET"));
    QCOMPARE(data[QLatin1String("path")].toString(), QStringLiteral("/projects"));
    // The query is recorded raw, with %20 still encoded.
    QCOMPARE(data[QLatin1String("query")].toString(), QStringLiteral("x=1&y=%20"));
    QCOMPARE(data[QLatin1String("host")].toString(), QStringLiteral("127.0.0.1:%1").arg(m_session->servicePort()));
    QCOMPARE(data[QLatin1String("userAgent")].toString(), QStringLiteral("TestAgent/1.0"));
    QCOMPARE(data[QLatin1String("acceptLanguage")].toString(), QStringLiteral("zh-CN,en-US;q=0.9"));
    QVERIFY(first[QLatin1String("time")].isDouble());

    const QJsonObject second = events[1].toObject();
    QCOMPARE(second[QLatin1String("type")].toString(), QStringLiteral("gotoMessage"));
    QCOMPARE(second[QLatin1String("data")][QLatin1String("id")].toString(), QStringLiteral("{\"id\":\"a'b\\\\c\\n\"}"));
    QVERIFY(second[QLatin1String("time")].toDouble() >= first[QLatin1String("time")].toDouble());

    m_session->resetEvents();
    QCOMPARE(m_session->events().size(), 0);
}

void TestDevService::queuedMessagesAreHandedOutOnce()
{
    // Messages are stored as raw text and handed back as one JSON string each.
    const QByteArray text = R"({"title":"Alice:New comment","content":"","id":"m'1\"x"})";
    QCOMPARE(send("POST", QStringLiteral("/__test/queue-message"), text, "application/json").status, 200);
    const QJsonObject action{{QStringLiteral("action"), QStringLiteral("navigate")},
                             {QStringLiteral("page"), QStringLiteral("/files")},
                             {QStringLiteral("path"), QStringLiteral("/projects")}};
    QCOMPARE(
        send("POST", QStringLiteral("/__test/queue-action"), QJsonDocument(action).toJson(), "application/json").status,
        200);

    // The action names /files as its page, so a read for /projects gets the message but not the
    // action.
    QJsonObject batch =
        QJsonDocument::fromJson(send("GET", QStringLiteral("/__test/inbox?page=%2Fprojects")).body).object();
    QCOMPARE(batch[QLatin1String("messages")].toArray(), QJsonArray{QString::fromUtf8(text)});
    QCOMPARE(batch[QLatin1String("actions")].toArray().size(), 0); // meant for another page

    // The message was already handed out, so the /files read returns only the action.
    batch = QJsonDocument::fromJson(send("GET", QStringLiteral("/__test/inbox?page=%2Ffiles")).body).object();
    QCOMPARE(batch[QLatin1String("messages")].toArray().size(), 0);
    QCOMPARE(batch[QLatin1String("actions")].toArray(), QJsonArray{action});
}

void TestDevService::streamsDownloads_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("withLength");

    // 3 MiB plus 7 bytes, so the size is not a multiple of the 64-byte line. The empty rows cover
    // a zero-size body with and without the header.
    QTest::newRow("with length") << qint64(3 * 1024 * 1024 + 7) << true;
    QTest::newRow("without length") << qint64(3 * 1024 * 1024 + 7) << false;
    QTest::newRow("empty, with length") << qint64(0) << true;
    QTest::newRow("empty, without length") << qint64(0) << false;
}

void TestDevService::streamsDownloads()
{
    QFETCH(qint64, size);
    QFETCH(bool, withLength);

    QString path = QStringLiteral("/download/report%20one.txt?filekey=5f1c0a7e2b9d4c3a1ef00001&size=%1").arg(size);
    if (!withLength)
        path += QStringLiteral("&nolength=1");
    const Reply reply = send("GET", path);
    QCOMPARE(reply.status, 200);
    QCOMPARE(qint64(reply.body.size()), size);
    // nolength=1 drops Content-Length, and the %20 in the file name arrives in Content-Disposition
    // as a space.
    QCOMPARE(reply.header("Content-Length").second, withLength ? QByteArray::number(size) : QByteArray());
    QVERIFY(reply.header("Content-Disposition").second.startsWith("attachment; filename=\"report one.txt\""));

    // Every file is the same 64-byte line over and over.
    const QByteArray line("Kestrelhub stand-in download, the same 64 bytes again and again\n");
    QCOMPARE(line.size(), 64);
    // Spot checks at the start, middle and end. For 3145735 bytes, the offsets 1572867 and 3145734
    // map to line bytes 3 and 6. For size 0, the offsets 0, 0 and -1 are all skipped.
    for (qint64 offset : {qint64(0), size / 2, size - 1}) {
        if (offset >= 0 && offset < size)
            QCOMPARE(reply.body.at(offset), line.at(int(offset % 64)));
    }
}

void TestDevService::stopsOnSigterm()
{
    QProcess service;
    // With port 0 the service picks a free port. The first output line announces it, which shows
    // the service is ready before the signal is sent.
    service.start(QStringLiteral(KH_DEVSERVICE_BINARY), {QStringLiteral("--port"), QStringLiteral("0")});
    QVERIFY(service.waitForStarted());
    QTRY_VERIFY(service.canReadLine());
    QVERIFY(service.readLine().startsWith("KESTRELHUB_DEVSERVICE_PORT="));
    ::kill(pid_t(service.processId()), SIGTERM);
    QVERIFY(service.waitForFinished(15000));
    QCOMPARE(service.exitStatus(), QProcess::NormalExit);
    QCOMPARE(service.exitCode(), 0);
}

void TestDevService::refusesATakenPort()
{
    QProcess second;
    // Asks for the port the shared session already holds. The service must exit with code 1 and
    // announce no port.
    second.start(QStringLiteral(KH_DEVSERVICE_BINARY),
                 {QStringLiteral("--port"), QString::number(m_session->servicePort())});
    QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitCode(), 1);
    QVERIFY(!second.readAllStandardOutput().contains("KESTRELHUB_DEVSERVICE_PORT="));
}

KH_TEST_MAIN(TestDevService)
#include "tst_devservice.moc"
