/*
 * Runs password autofill against real pages served by local PageServer instances. Each page's
 * login form is submitted by the page's own script, the installed capture script reports the
 * submission, and the test reads what PasswordManager stored in the autofill_encrypted table. All
 * three servers serve LoginPage: m_service on the port reserved for the service URL, where
 * window.KhAutoFill appears; m_other, standing for any other site; and m_dual, serving http and
 * https on one port. init turns saving on and empties the store before every slot. Later slots
 * therefore fill pages only from entries they saved themselves, and they check the result through
 * the page's fields() string.
 */
#include "pageserver.h"
#include "passwords/autofill.h"
#include "passwords/autofillscripts.h"
#include "passwords/passwordmanager.h"
#include "passwords/webautofill.h"
#include "settings/settings.h"
#include "shell/webpage.h"
#include "shell/webprofile.h"
#include "webtest.h"

#include <QSqlQuery>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>

namespace
{

// A login form that stays on its page when submitted, a second form that a
// script adds later as a child of the document element, and a frame.
constexpr char LoginPage[] = R"(<!DOCTYPE html><html><head><title>Login</title></head><body>
<form id="login" action="/done">
<input type="text" name="user"><input type="password" name="pass"><input type="email" name="mail">
<input type="hidden" name="token" value="t"><input type="checkbox" name="remember">
</form>
<script>
document.addEventListener('submit', function(e) { e.preventDefault(); });
function submitLogin(user, pass, mail) {
    var f = document.getElementById('login');
    f.user.value = user; f.pass.value = pass; f.mail.value = mail;
    f.requestSubmit();
    return true;
}
function addLateForm() {
    var f = document.createElement('form');
    f.id = 'late';
    f.innerHTML = '<input type="text" name="login_name"><input type="password" name="pw">';
    document.documentElement.appendChild(f);
    return true;
}
function submitLate(user, pass) {
    var f = document.getElementById('late');
    f.login_name.value = user; f.pw.value = pass;
    f.requestSubmit();
    return true;
}
function fields() {
    var f = document.getElementById('login');
    return [f.user.value, f.pass.value, f.mail.value, f.token.value].join('|');
}
</script></body></html>)";

// Counts stored rows for one server key on the default connection. A failed query returns -1, so
// it is never mistaken for zero rows.
int rowsFor(const QString &server)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT count(*) FROM autofill_encrypted WHERE server=?"));
    query.addBindValue(server);
    return query.exec() && query.next() ? query.value(0).toInt() : -1;
}

// Keeps the order of the entries, so an index found in the returned list also picks the matching
// entry in the vector.
QStringList usernames(const QVector<PasswordEntry> &entries)
{
    QStringList names;
    for (const PasswordEntry &e : entries)
        names << e.username;
    return names;
}

// Loads the test server's self-signed https pages: the test's own pages
// accept its certificate, and nothing else about them differs.
class TrustingPage : public WebPage
{
public:
    using WebPage::WebPage;

protected:
    bool allowCertificateError(const QUrl &url, const QString &) override
    {
        // Only the loopback host that every PageServer listens on has its certificate error
        // accepted; any other host is still refused.
        return url.host() == QLatin1String("127.0.0.1");
    }
};

} // namespace

// Saving submitted logins and filling them in again, in real pages.
class TestAutoFill : public QObject
{
    Q_OBJECT

private:
    // Bound to the port that prepareEnvironment reserves and publishes as the service URL, which
    // is what makes its pages count as the service.
    PageServer m_service;
    PageServer m_other;
    // http and https on one port: one server key for both.
    PageServer m_dual;
    AutoFill *autoFill() { return khApp->autoFill(); }
    // Looks entries up by the server's base URL. Logins saved from /login are found this way
    // because the host key ignores the path, as createHost on the two schemes' login URLs shows.
    QVector<PasswordEntry> entriesAt(const PageServer &server)
    {
        return autoFill()->passwordManager()->entriesFor(QUrl(server.baseUrl()));
    }
    QUrl loginUrl(const PageServer &server) const { return QUrl(server.baseUrl() + QLatin1String("/login")); }

public:
    static void prepareEnvironment(TestEnvironment &environment)
    {
        // Points KESTRELHUB_SERVICE_URL at a loopback URL on a reserved port. initTestCase binds
        // m_service to that same port through TestEnvironment::reservedPort.
        environment.setVariable("KESTRELHUB_SERVICE_URL", loopbackUrl(environment.reservePort("service")));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.start(TestEnvironment::reservedPort("service")));
        QVERIFY(m_other.start());
        QVERIFY(m_dual.start());
        // TLS is enabled after start, so https shares the port already bound for http.
        QVERIFY(m_dual.enableTls());
        // Every server gets the same two pages, so the same script functions can be used on any of
        // them.
        for (PageServer *server : {&m_service, &m_other, &m_dual}) {
            server->setPage(QStringLiteral("/login"), LoginPage);
            server->setPage(QStringLiteral("/done"), "done");
        }
        khApp->initialize();
        QVERIFY(autoFill());
        QVERIFY(autoFill()->passwordManager());
    }

    void init()
    {
        // Every slot starts with saving on and no entries. Slots that turn saving off or insert
        // rows rely on this to undo their changes.
        writeSetting(Keys::SavePasswordsOnSites, true);
        autoFill()->removeAllEntries();
    }

    void captureScriptInstalledLast()
    {
        // The capture script must be the last one in the profile's collection. It must run at
        // DocumentReady in the main world, where page scripts live, and in subframes as well.
        const QList<QWebEngineScript> scripts = WebProfile::instance()->scripts()->toList();
        QVERIFY(!scripts.isEmpty());
        const QWebEngineScript capture = scripts.last();
        QCOMPARE(capture.name(), QStringLiteral("_kestrelhub_autofill"));
        QCOMPARE(capture.injectionPoint(), QWebEngineScript::DocumentReady);
        QCOMPARE(capture.worldId(), quint32(QWebEngineScript::MainWorld));
        QVERIFY(capture.runsOnSubFrames());
    }

    void servicePageLoginIsSaved_data()
    {
        QTest::addColumn<bool>("lateForm");
        QTest::newRow("form of the page") << false;
        QTest::newRow("form added later") << true;
    }

    void servicePageLoginIsSaved()
    {
        QFETCH(bool, lateForm);
        WebPage page(WebProfile::instance(), nullptr);
        QVERIFY(WebTest::load(&page, loginUrl(m_service)));
        // The bridge object is awaited before submitting, because a submit that happens before the
        // channel is up is not reported.
        QVERIFY(WebTest::waitFor(&page, QStringLiteral("window.KhAutoFill")));
        if (lateForm) {
            QVERIFY(WebTest::evaluate(&page, QStringLiteral("addLateForm()")).toBool());
            // After C++ and JavaScript unescaping, the password is pw &='~ with a real single
            // quote.
            QVERIFY(WebTest::evaluate(&page, QStringLiteral("submitLate('zhang wei', 'pw &=\\'~')")).toBool());
        } else {
            QVERIFY(
                WebTest::evaluate(&page, QStringLiteral("submitLogin('alice', 's3cret', 'a@example.com')")).toBool());
        }
        // Saving happens asynchronously, so the count is polled until the entry arrives.
        QTRY_COMPARE(entriesAt(m_service).size(), 1);
        const PasswordEntry saved = entriesAt(m_service).first();
        QCOMPARE(saved.host, PasswordManager::createHost(QUrl(m_service.baseUrl())));
        if (lateForm) {
            QCOMPARE(saved.username, QStringLiteral("zhang wei"));
            QVERIFY(saved.password == QLatin1String("pw &='~"));
            // Space, & and = are percent-encoded in the stored data, while ' and ~ are kept as
            // they are.
            QVERIFY(saved.data == "login_name=zhang%20wei&pw=pw%20%26%3D'~");
        } else {
            QCOMPARE(saved.username, QStringLiteral("alice"));
            QVERIFY(saved.password == QLatin1String("s3cret"));
            // Text, password and e-mail fields in document order; no hidden or check boxes.
            QVERIFY(saved.data == "user=alice&pass=s3cret&mail=a%40example.com");
        }
    }

    // Without the bridge (any site but the service) the script brings its
    // own channel, and the page sees nothing of it.
    void otherSiteLoginIsSavedThroughOwnChannel()
    {
        // A fresh profile with only AutoFillScripts installed, so nothing from
        // WebProfile::instance() reaches this page.
        QWebEngineProfile profile;
        AutoFillScripts::install(&profile);
        WebPage page(&profile, nullptr);
        QVERIFY(WebTest::load(&page, loginUrl(m_other)));
        // All four names must be undefined in the page's own world. This shows that the script's
        // channel and helpers are not visible to the page.
        QCOMPARE(WebTest::evaluate(&page, QStringLiteral("[typeof QWebChannel, typeof KhAutoFill, "
                                                         "typeof WebExtensionWin10, typeof nativeAPI].join()"))
                     .toString(),
                 QStringLiteral("undefined,undefined,undefined,undefined"));
        // The channel comes up shortly after the page is ready; submit until it was.
        QTRY_VERIFY_WITH_TIMEOUT(
            WebTest::evaluate(&page, QStringLiteral("submitLogin('bob', 'hunter2', '')")).toBool() &&
                !entriesAt(m_other).isEmpty(),
            10000);
        const PasswordEntry saved = entriesAt(m_other).first();
        QCOMPARE(saved.username, QStringLiteral("bob"));
        // An empty e-mail field is still stored, as "mail=" with no value.
        QVERIFY(saved.data == "user=bob&pass=hunter2&mail=");
        // The entry is keyed to m_other only; nothing lands under the service's host.
        QVERIFY(entriesAt(m_service).isEmpty());
    }

    void nothingSavedWithoutPasswordOrWhenOff_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("password");
        QTest::newRow("switched off") << false << "s3cret";
        QTest::newRow("empty password") << true << "";
    }

    void nothingSavedWithoutPasswordOrWhenOff()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, password);
        // Overrides the setting that init turned on; the next init turns it back on.
        writeSetting(Keys::SavePasswordsOnSites, enabled);
        WebPage page(WebProfile::instance(), nullptr);
        QVERIFY(WebTest::load(&page, loginUrl(m_service)));
        QVERIFY(WebTest::waitFor(&page, QStringLiteral("window.KhAutoFill")));
        // The empty-password row puts '' into the JavaScript call, so the form submits with an
        // empty password field.
        QVERIFY(WebTest::evaluate(&page, QStringLiteral("submitLogin('alice', '%1', '')").arg(password)).toBool());
        // Calls are answered in order: once this one is, the submit was handled.
        WebTest::evaluate(&page, QStringLiteral("KhAutoFill.formSubmitted('', '', '', '', function() { "
                                                "window.answered = true; })"));
        QVERIFY(WebTest::waitFor(&page, QStringLiteral("window.answered")));
        // Neither the real submit nor the empty formSubmitted call stored anything.
        QVERIFY(autoFill()->allEntries().isEmpty());
    }

    // formSubmitted saves only for the server of the page it belongs to.
    void formSubmittedOnlyForOwnOrigin_data()
    {
        QTest::addColumn<QString>("reported");
        QTest::addColumn<bool>("saved");
        QTest::newRow("own page") << "/login?x=1" << true;
        QTest::newRow("service address") << "service" << false;
        QTest::newRow("other port") << "port" << false;
        QTest::newRow("garbage") << "::not a url::" << false;
    }

    void formSubmittedOnlyForOwnOrigin()
    {
        QFETCH(QString, reported);
        QFETCH(bool, saved);
        WebPage page(WebProfile::instance(), nullptr);
        QVERIFY(WebTest::load(&page, loginUrl(m_other)));
        // WebAutoFill is built directly on the page, so formSubmitted can be called with any frame
        // URL, not only the page's real one.
        WebAutoFill receiver(&page, autoFill());
        // Maps each row's tag to a URL. "service" becomes the service's login page, "port" becomes
        // m_other's host one port higher, a leading slash is appended to m_other's base URL, and
        // anything else is passed unchanged.
        QString frameUrl = reported;
        if (reported == QLatin1String("service"))
            frameUrl = m_service.baseUrl() + QLatin1String("/login");
        else if (reported == QLatin1String("port"))
            frameUrl = QStringLiteral("http://127.0.0.1:%1/login").arg(m_other.serverPort() + 1);
        else if (reported.startsWith(QLatin1Char('/')))
            frameUrl = m_other.baseUrl() + reported;
        receiver.formSubmitted(frameUrl, QStringLiteral("mallory"), QStringLiteral("planted"), "u=mallory&p=planted");
        // Only a URL on m_other's own scheme, host and port saves. The query string on the
        // own-page row does not prevent the save.
        QCOMPARE(entriesAt(m_other).size(), saved ? 1 : 0);
        QVERIFY(entriesAt(m_service).isEmpty());
        // Counting the whole table shows that a refused report was not stored under any other
        // server key either.
        QSqlQuery all(QStringLiteral("SELECT count(*) FROM autofill_encrypted"));
        QVERIFY(all.next());
        QCOMPARE(all.value(0).toInt(), saved ? 1 : 0);
    }

    void saveFormCases()
    {
        // No server serves this URL; saveForm is called directly, and its host key keeps the port.
        const QUrl url(QStringLiteral("https://cases.example:8443/login"));
        const QString host = QStringLiteral("cases.example:8443");
        autoFill()->saveForm(url, {QStringLiteral("alice"), QStringLiteral("one"), "u=alice&p=one"});
        QCOMPARE(rowsFor(host), 1);

        // The same login again only marks it used.
        QSqlQuery(QStringLiteral("UPDATE autofill_encrypted SET last_used=5"));
        // Same user and same password, but different data: the stored data keeps its first value.
        // The only change is that last_used rises above the 5 written just before.
        autoFill()->saveForm(url, {QStringLiteral("alice"), QStringLiteral("one"), "u=alice&p=one&extra=1"});
        QCOMPARE(rowsFor(host), 1);
        QVector<PasswordEntry> entries = autoFill()->passwordManager()->entriesFor(url);
        QVERIFY(entries.first().data == "u=alice&p=one");
        QSqlQuery used(QStringLiteral("SELECT last_used FROM autofill_encrypted"));
        QVERIFY(used.next());
        QVERIFY(used.value(0).toLongLong() > 5);

        // A new password for the same user updates that entry.
        autoFill()->saveForm(url, {QStringLiteral("alice"), QStringLiteral("two"), "u=alice&p=two"});
        QCOMPARE(rowsFor(host), 1);
        entries = autoFill()->passwordManager()->entriesFor(url);
        QVERIFY(entries.first().password == QLatin1String("two"));
        QVERIFY(entries.first().data == "u=alice&p=two");

        // Another user name adds an entry; user names are case-sensitive.
        autoFill()->saveForm(url, {QStringLiteral("Alice"), QStringLiteral("three"), "u=Alice&p=three"});
        // A different capitalisation of the user name is a second user, so the host now has two
        // rows.
        QCOMPARE(rowsFor(host), 2);
        QCOMPARE(usernames(autoFill()->allEntries()).size(), 2);
    }

    void pageIsFilledWithMostRecentlyUsed_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("saving on") << true;
        QTest::newRow("saving off") << false;
    }

    void pageIsFilledWithMostRecentlyUsed()
    {
        QFETCH(bool, enabled);
        const QUrl url = loginUrl(m_service);
        autoFill()->saveForm(url, {QStringLiteral("older"), QStringLiteral("o"), "user=older&pass=o"});
        autoFill()->saveForm(url,
                             {QStringLiteral("newer"), QStringLiteral("n"), "user=newer&pass=n&mail=n%40x.example"});
        // Resetting every last_used to 1 makes the save order irrelevant; markUsed then makes
        // "older" the most recent despite its name.
        QSqlQuery(QStringLiteral("UPDATE autofill_encrypted SET last_used=1"));
        // usernames() keeps the entry order, so its index of "older" selects that entry from the
        // same list.
        PasswordEntry older = autoFill()->passwordManager()->entriesFor(url).at(
            usernames(autoFill()->passwordManager()->entriesFor(url)).indexOf(QStringLiteral("older")));
        autoFill()->passwordManager()->markUsed(older);
        writeSetting(Keys::SavePasswordsOnSites, enabled);

        WebPage page(WebProfile::instance(), nullptr);
        QVERIFY(WebTest::load(&page, url));
        if (enabled) {
            // fields() joins user, pass, mail and token. "older|o||t" means older's login, an
            // empty mail because older's data has none, and the hidden token untouched.
            QVERIFY(WebTest::waitFor(&page, QStringLiteral("fields() == 'older|o||t'")));
        } else {
            // Nothing is filled: a script run after the load finds the fields empty.
            QVERIFY(WebTest::evaluate(&page, QStringLiteral("fields() == '|||t'")).toBool());
            // With saving off, fillPage returns nothing to run for the page.
            QVERIFY(autoFill()->fillPage(&page, url).isEmpty());
        }
    }

    // Stored data is whatever a page sent; it must never break out of the script.
    void fillScriptKeepsValuesIntact_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("fields");
        // Quotes of both kinds must reach the fields as plain characters.
        QTest::newRow("quotes") << QByteArray("user=it's \"x\"&pass=a'b") << "it's \"x\"|a'b||t";
        // Backslashes are taken literally, so "\\'" does not turn into an escaped quote.
        QTest::newRow("backslashes") << QByteArray("user=a\\&pass=\\'+\\\\") << "a\\|\\'+\\\\||t";
        // \n and \r are removed from values, while the line separator U+2028 reaches the field
        // unchanged.
        QTest::newRow("line breaks") << QByteArray("user=one\ntwo&pass=p\xe2\x80\xa8q\r")
                                     << QStringLiteral("onetwo|p\u2028q||t");
        // A closing script tag inside a value is filled as text and does not end any script.
        QTest::newRow("script end") << QByteArray("user=</script><b>&pass=x") << "</script><b>|x||t";
        // Items without exactly one '=' or without a name are skipped: "user=a=b", "pass", "=" and
        // the final bare "user" fill nothing. Only mail is filled, and user stays empty.
        QTest::newRow("items without one '='")
            << QByteArray("user=a=b&pass&mail=ok%40x.example&=&user") << "||ok@x.example|t";
        // Percent escapes are decoded as UTF-8 before filling, so "%20" gives a space and "%3D"
        // gives "=".
        QTest::newRow("encoded") << QByteArray("user=%E5%BC%A0%20%26&pass=%3D") << QStringLiteral("张 &|=||t");
        // Empty data fills nothing but is still a script that runs.
        QTest::newRow("empty") << QByteArray() << "|||t";
    }

    void fillScriptKeepsValuesIntact()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, fields);
        WebPage page(WebProfile::instance(), nullptr);
        const QUrl url = loginUrl(m_other);
        QVERIFY(WebTest::load(&page, url));
        // window.filled is set only if the fill script parsed and ran to its end, so a value that
        // broke out of its string literal would show up as a failure here.
        WebTest::evaluate(&page, AutoFillScripts::fillScript(data, url) + QLatin1String(";window.filled = true;"));
        QVERIFY(WebTest::evaluate(&page, QStringLiteral("window.filled")).toBool());
        QCOMPARE(WebTest::evaluate(&page, QStringLiteral("fields()")).toString(), fields);
    }

    // A login saved on an https page is never filled into, nor replaced from,
    // the plain-http page of the same server; each scheme has its own.
    void schemesOfOneServerKeepTheirLogins()
    {
        const QUrl secureUrl(m_dual.secureBaseUrl() + QLatin1String("/login"));
        const QUrl plainUrl(m_dual.baseUrl() + QLatin1String("/login"));
        // Both schemes share one host key, so keeping their logins apart cannot rest on the host
        // alone.
        QCOMPARE(PasswordManager::createHost(secureUrl), PasswordManager::createHost(plainUrl));

        // TrustingPage is needed because m_dual's https uses a self-signed certificate.
        TrustingPage secure(WebProfile::instance(), nullptr);
        QVERIFY(WebTest::load(&secure, secureUrl));
        // The submit is repeated until the channel is up and the entry is stored, as in
        // otherSiteLoginIsSavedThroughOwnChannel.
        QTRY_VERIFY_WITH_TIMEOUT(
            WebTest::evaluate(&secure, QStringLiteral("submitLogin('alice', 'secure', '')")).toBool() &&
                !autoFill()->passwordManager()->entriesFor(secureUrl).isEmpty(),
            10000);

        // The http page loads empty: a script run after the load finds nothing filled.
        TrustingPage plain(WebProfile::instance(), nullptr);
        QVERIFY(WebTest::load(&plain, plainUrl));
        // The https login was not filled into the http page.
        QCOMPARE(WebTest::evaluate(&plain, QStringLiteral("fields()")).toString(), QStringLiteral("|||t"));

        // Its own login for the same user is saved beside the https one, not over it.
        QTRY_VERIFY_WITH_TIMEOUT(
            WebTest::evaluate(&plain, QStringLiteral("submitLogin('alice', 'plain', '')")).toBool() &&
                !autoFill()->passwordManager()->entriesFor(plainUrl).isEmpty(),
            10000);
        // The http login for the same user sits beside the https one, making two rows in total.
        QCOMPARE(autoFill()->allEntries().size(), 2);
        const QVector<PasswordEntry> secureEntries = autoFill()->passwordManager()->entriesFor(secureUrl);
        QCOMPARE(secureEntries.size(), 1);
        // The https entry still holds its own password after the http save.
        QVERIFY(secureEntries.first().password == QLatin1String("secure"));

        // Each page is filled with the login of its own scheme (loopback http included).
        QVERIFY(WebTest::load(&plain, plainUrl));
        // Reloading each page shows it filled from its own scheme's login, plain loopback http
        // included.
        QVERIFY(WebTest::waitFor(&plain, QStringLiteral("fields() == 'alice|plain||t'")));
        QVERIFY(WebTest::load(&secure, secureUrl));
        QVERIFY(WebTest::waitFor(&secure, QStringLiteral("fields() == 'alice|secure||t'")));
    }

    // A page that moved on to another site before the script ran is not filled.
    void fillScriptOnlyForItsPage()
    {
        WebPage page(WebProfile::instance(), nullptr);
        QVERIFY(WebTest::load(&page, loginUrl(m_other)));
        // The script is built for the service's URL, which differs from this page's only in port,
        // so it must leave the fields empty.
        WebTest::evaluate(&page, AutoFillScripts::fillScript("user=a&pass=b", loginUrl(m_service)) +
                                     QLatin1String(";window.filled = true;"));
        QVERIFY(WebTest::evaluate(&page, QStringLiteral("window.filled")).toBool());
        QCOMPARE(WebTest::evaluate(&page, QStringLiteral("fields()")).toString(), QStringLiteral("|||t"));
        // Another page of the same site is.
        WebTest::evaluate(&page, AutoFillScripts::fillScript("user=a&pass=b", QUrl(m_other.baseUrl() + "/other")));
        // A different path on the page's own server still matches, so the fill goes ahead.
        QVERIFY(WebTest::waitFor(&page, QStringLiteral("fields() == 'a|b||t'")));
    }
};

KH_WEBAPP_MAIN(TestAutoFill, false)
#include "tst_autofill.moc"
