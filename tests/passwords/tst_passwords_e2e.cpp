/*
 * Runs the real client and a service through an E2eSession and checks the saved logins from start
 * to finish. Each step queues a page action over the session's HTTP test endpoint. It then waits
 * for events the page reports, matched by type, time stamp and data. What the client saved is read
 * straight from its SQLite file with the store's own backend and manager, on the default
 * connection, which each helper adds and removes again so the next one can add it. Passwords are
 * compared as SHA-256 hex digests, the same form in which the page reports its password field.
 */
#include "e2esession.h"
#include "passwords/databasepasswordbackend.h"
#include "passwords/passwordmanager.h"
#include "passwords/textcipher.h"
#include "settings/settings.h"
#include "testenvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace
{

// Upper bound in milliseconds for every wait on a page event. A wait that runs out gives an empty
// object, which the checks below treat as failure.
constexpr int PageTimeoutMs = 60000;
const QString UserName = QStringLiteral("alice");
const QString Email = QStringLiteral("alice@example.com");
// A password with characters the form encoding has to carry.
const QString Password = QStringLiteral("c0rrect h0rse & ~battery'");
// The second login, with an empty email, is only ever sent from the localhost origin.
const QString OtherSiteUser = QStringLiteral("bob");
const QString OtherSitePassword = QStringLiteral("another site's password");

QJsonObject dataOf(const QJsonObject &event)
{
    // Events carry their payload under "data". A missing key gives an empty object, so lookups on
    // it fall back to defaults instead of failing.
    return event.value(QLatin1String("data")).toObject();
}

QString sha256(const QString &text)
{
    // Lowercase hex SHA-256 of the UTF-8 bytes, the same form as the page's passwordSha256 field,
    // so the checks compare digests, not passwords.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The sign-in page's fields, as it reported them, hold this login.
bool showsLogin(const QJsonObject &event, const QString &origin, const QString &user, const QString &password)
{
    const QJsonObject fields = dataOf(event);
    return fields.value(QLatin1String("origin")).toString() == origin &&
           fields.value(QLatin1String("username")).toString() == user &&
           fields.value(QLatin1String("passwordSha256")).toString() == sha256(password);
}

// One row of the client's store as the test sees it. A row that did not decrypt has readable
// false, and its other fields are left empty.
struct StoredLogin {
    QString host;
    QString username;
    QString passwordSha256;
    bool readable;
};

QString databaseFile(const QString &profileHome)
{
    // The client's SQLite file under the profile's home; both helpers below open this same path.
    return profileHome + QLatin1String("/.local/share/Kestrelhub/Kestrelhub/kestrelhub");
}

// A login of the plain-http server as if saved under a passphrase the
// client no longer has: the client cannot decrypt it.
bool storeUnreadableLogin(const QString &profileHome, const QString &server)
{
    bool stored = false;
    {
        // The directory is made first because SQLite does not create missing directories, and this
        // runs before the client has started.
        QDir().mkpath(QFileInfo(databaseFile(profileHome)).absolutePath());
        // The backend is given only a cipher, so it runs its statements on the default connection
        // opened here.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(databaseFile(profileHome));
        if (db.open()) {
            // The backend creates the table if it is missing. The http scheme matches the
            // service's plain-http pages, so this is the row the client's later save runs into.
            DatabasePasswordBackend backend(TextCipher(QStringLiteral("a passphrase of long ago")));
            PasswordEntry entry;
            entry.host = server;
            entry.scheme = QStringLiteral("http");
            entry.username = UserName;
            entry.password = QStringLiteral("an old password");
            entry.data = "username=alice&password=an+old+password&email=";
            backend.addEntry(entry);
            // Exactly one listed row means the insert reached a fresh file.
            stored = backend.allEntries().size() == 1;
        }
        db.close();
    }
    // The inner scope has ended, so db is already destroyed here; removing the connection while a
    // handle still exists makes Qt report it as still in use.
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    return stored;
}

// What the client has saved, read from its database file with the store's own code.
QList<StoredLogin> storedLogins(const QString &profileHome)
{
    QList<StoredLogin> logins;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(databaseFile(profileHome));
        // Read-only, so reading while the client runs cannot change the file it has open.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            // PasswordManager reads through the default connection just opened, and builds its
            // cipher from this process's passphrase setting.
            PasswordManager manager(nullptr);
            for (const PasswordEntry &entry : manager.allEntries())
                logins.append({entry.host, entry.username, sha256(entry.password), entry.readable});
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    return logins;
}

} // namespace

// The real client against the stand-in: a login is saved and comes back
// filled after a restart; another site's login is saved for that site only,
// and a page cannot plant a login for another server.
class TestPasswordsEndToEnd : public QObject
{
    Q_OBJECT

private:
    // Events are reset before posting, so the actionDone awaited cannot be one left over from an
    // earlier action. The result is an empty object if none arrives within PageTimeoutMs.
    static QJsonObject queueAction(const E2eSession &session, const QJsonObject &action)
    {
        session.resetEvents();
        session.post(QStringLiteral("/__test/queue-action"), QJsonDocument(action).toJson());
        return session.waitForEvent(QStringLiteral("actionDone"), PageTimeoutMs);
    }

    static bool openSignInPage(const E2eSession &session)
    {
        // The page's bridge must report ready before any action is queued to it.
        const bool bridge = !session
                                 .waitForEvent(QStringLiteral("bridge"), PageTimeoutMs,
                                               [](const QJsonObject &event) {
                                                   return dataOf(event).value(QLatin1String("ready")).toBool();
                                               })
                                 .isEmpty();
        if (!bridge)
            return false;
        // Navigates from /projects to /signin; the step counts only if the page reports ok.
        const QJsonObject navigate =
            queueAction(session, {{"action", "navigate"}, {"path", "/signin"}, {"page", "/projects"}});
        return dataOf(navigate).value(QLatin1String("ok")).toBool();
    }

    // A load of the sign-in page at `origin`, after `afterMs`, shows the login.
    static bool signInPageShows(const E2eSession &session, const QString &origin, const QString &user,
                                const QString &password, double afterMs)
    {
        // Only a /signin load at this origin stamped later than afterMs counts, so a fill from
        // before the login or from another site is not taken for the expected one. With afterMs
        // -1, any load matches.
        const QJsonObject load = session.waitForEvent(QStringLiteral("load"), PageTimeoutMs, [&](const QJsonObject &e) {
            return dataOf(e).value(QLatin1String("path")).toString() == QLatin1String("/signin") &&
                   dataOf(e).value(QLatin1String("url")).toString().startsWith(origin + QLatin1Char('/')) &&
                   e.value(QLatin1String("time")).toDouble() > afterMs;
        });
        if (load.isEmpty())
            return false;
        const double loadedMs = load.value(QLatin1String("time")).toDouble();
        return !session
                    .waitForEvent(QStringLiteral("signinFields"), PageTimeoutMs,
                                  [&](const QJsonObject &e) {
                                      return e.value(QLatin1String("time")).toDouble() >= loadedMs &&
                                             showsLogin(e, origin, user, password);
                                  })
                    .isEmpty();
    }

    static double loginTime(const E2eSession &session, const QString &user)
    {
        // Gives the time stamp of the page's accepted login for user. If no such event arrives,
        // the empty object's undefined value turns into the -1 default, which callers check with
        // >= 0.
        return session
            .waitForEvent(QStringLiteral("login"), PageTimeoutMs,
                          [&](const QJsonObject &e) {
                              return dataOf(e).value(QLatin1String("accepted")).toBool() &&
                                     dataOf(e).value(QLatin1String("username")).toString() == user;
                          })
            .value(QLatin1String("time"))
            .toDouble(-1);
    }

private slots:
    void loginIsSavedAndFilledAfterRestart()
    {
        TestEnvironment profile;
        E2eSession session(profile.root());
        // Set before startClient, so the client starts with saving switched on.
        session.setClientSetting(Keys::SavePasswordsOnSites, true);
        QVERIFY(session.startService());
        const QString service = session.serviceUrl();
        const QString otherSite = QStringLiteral("http://localhost:%1").arg(session.servicePort());
        QVERIFY(session.startClient());
        QVERIFY2(openSignInPage(session), "the sign-in page did not open");

        // Signing in through the form saves the login, and the page it leads
        // back to is filled with it.
        const QJsonObject login = queueAction(session, {{"action", "login"},
                                                        {"page", "/signin"},
                                                        {"username", UserName},
                                                        {"password", Password},
                                                        {"email", Email}});
        QVERIFY(dataOf(login).value(QLatin1String("ok")).toBool());
        // The page's own time stamp of the login limits the fill check below to loads after it.
        const double signedIn = loginTime(session, UserName);
        QVERIFY(signedIn >= 0);
        QVERIFY2(signInPageShows(session, service, UserName, Password, signedIn),
                 "the page after signing in was not filled");

        QList<StoredLogin> stored = storedLogins(profile.home());
        QCOMPARE(stored.size(), 1);
        // The key is host and port only: no scheme and no path.
        QCOMPARE(stored.first().host, QStringLiteral("127.0.0.1:%1").arg(session.servicePort()));
        QCOMPARE(stored.first().username, UserName);
        QVERIFY(stored.first().passwordSha256 == sha256(Password));

        // A page of another site reports a login for the service's address:
        // nothing is stored.
        QVERIFY(dataOf(queueAction(session, {{"action", "navigate"}, {"path", "/projects"}, {"page", "/signin"}}))
                    .value(QLatin1String("ok"))
                    .toBool());
        // The bridge must be ready again on the reloaded /projects page before a window is opened
        // from it.
        QVERIFY(!session.waitForEvent(QStringLiteral("bridge"), PageTimeoutMs).isEmpty());
        // The other site's sign-in page receives the service's sign-in URL, percent-encoded, in
        // the plant query value.
        const QString planting = otherSite + QLatin1String("/signin?plant=") +
                                 QString::fromLatin1(QUrl::toPercentEncoding(service + QLatin1String("/signin")));
        const QJsonObject windowOpen =
            queueAction(session, {{"action", "windowOpen"}, {"url", planting}, {"page", "/projects"}});
        QVERIFY(dataOf(windowOpen).value(QLatin1String("ok")).toBool());
        // plantDone must report ok from the other site's origin; otherwise an unchanged store
        // could mean the report never ran.
        const QJsonObject planted = session.waitForEvent(QStringLiteral("plantDone"), PageTimeoutMs);
        QVERIFY2(dataOf(planted).value(QLatin1String("ok")).toBool(), qPrintable(QJsonDocument(planted).toJson()));
        QCOMPARE(dataOf(planted).value(QLatin1String("origin")).toString(), otherSite);
        // Still one row holding the first password, so nothing was saved for the service's address
        // from the other origin.
        stored = storedLogins(profile.home());
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().username, UserName);
        QVERIFY(stored.first().passwordSha256 == sha256(Password));

        // The other site's own login, in a fresh load of its page, is saved for
        // that site and fills its page.
        QVERIFY(dataOf(queueAction(session, {{"action", "navigate"}, {"path", "/signin"}, {"page", "/signin"}}))
                    .value(QLatin1String("ok"))
                    .toBool());
        // The login is queued only after the other site's /signin has loaded, so it goes to that
        // page.
        QVERIFY(!session
                     .waitForEvent(QStringLiteral("load"), PageTimeoutMs,
                                   [&](const QJsonObject &e) {
                                       return dataOf(e).value(QLatin1String("url")).toString() ==
                                              otherSite + QLatin1String("/signin");
                                   })
                     .isEmpty());
        const QJsonObject otherLogin = queueAction(session, {{"action", "login"},
                                                             {"page", "/signin"},
                                                             {"username", OtherSiteUser},
                                                             {"password", OtherSitePassword},
                                                             {"email", ""}});
        QVERIFY(dataOf(otherLogin).value(QLatin1String("ok")).toBool());
        const double otherSignedIn = loginTime(session, OtherSiteUser);
        QVERIFY(otherSignedIn >= 0);
        QVERIFY2(signInPageShows(session, otherSite, OtherSiteUser, OtherSitePassword, otherSignedIn),
                 "the other site's page was not filled after signing in");
        stored = storedLogins(profile.home());
        QCOMPARE(stored.size(), 2);
        // The new row comes last and is keyed localhost:<port>, while the service's row stays as
        // it was.
        QCOMPARE(stored.last().host, QStringLiteral("localhost:%1").arg(session.servicePort()));
        QCOMPARE(stored.last().username, OtherSiteUser);

        // After a restart the service's sign-in page comes back filled.
        session.stopClient();
        // Cleared after the stop, so no event from the old run can satisfy the waits below.
        session.resetEvents();
        QVERIFY(session.startClient());
        QVERIFY2(openSignInPage(session), "the sign-in page did not open after the restart");
        // afterMs -1 accepts any load since the restart; the fill can only come from the row kept
        // in the file.
        QVERIFY2(signInPageShows(session, service, UserName, Password, -1),
                 "the sign-in page was not filled after the restart");
    }

    // A login the client cannot decrypt any more is not filled in; signing in
    // again puts the new login in its place instead of beside it.
    void signingInAgainReplacesUnreadableLogin()
    {
        TestEnvironment profile;
        E2eSession session(profile.root());
        session.setClientSetting(Keys::SavePasswordsOnSites, true);
        QVERIFY(session.startService());
        // The service's key, which storeUnreadableLogin also writes with scheme http, so the
        // client's save for this page meets the unreadable row.
        const QString server = QStringLiteral("127.0.0.1:%1").arg(session.servicePort());
        // Written before the client starts, so the client opens a file that already holds the row.
        QVERIFY(storeUnreadableLogin(profile.home(), server));
        QList<StoredLogin> stored = storedLogins(profile.home());
        QCOMPARE(stored.size(), 1);
        // The test's own reader cannot decrypt it either, so the row is known to be unreadable
        // before the client runs.
        QVERIFY(!stored.first().readable);

        QVERIFY(session.startClient());
        QVERIFY2(openSignInPage(session), "the sign-in page did not open");
        const QJsonObject login = queueAction(session, {{"action", "login"},
                                                        {"page", "/signin"},
                                                        {"username", UserName},
                                                        {"password", Password},
                                                        {"email", Email}});
        QVERIFY(dataOf(login).value(QLatin1String("ok")).toBool());
        const double signedIn = loginTime(session, UserName);
        QVERIFY(signedIn >= 0);
        // The fill shows the page gets the new login, not the row that could not be read.
        QVERIFY2(signInPageShows(session, session.serviceUrl(), UserName, Password, signedIn),
                 "the page after signing in was not filled");

        stored = storedLogins(profile.home());
        // One row, now readable, under the same host: it was replaced where it stood.
        QCOMPARE(stored.size(), 1);
        QVERIFY(stored.first().readable);
        QCOMPARE(stored.first().host, server);
        QCOMPARE(stored.first().username, UserName);
        QVERIFY(stored.first().passwordSha256 == sha256(Password));
    }
};

KH_TEST_MAIN(TestPasswordsEndToEnd)
#include "tst_passwords_e2e.moc"
