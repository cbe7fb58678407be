/*
 * Runs the scripts that PageScripts, BridgeScript and UserScripts produce inside a QJSEngine whose
 * global object plays the service page, then reads back what the page saw. PageStubs gives that
 * page a khClientHandlers proxy that records every call into calls, a clientEvents.trigger that
 * records events, and a starting windowsalreadydownload list. Each script test evaluates the stubs
 * first, then the generated script, then compares those globals with what is expected. The
 * remaining tests compare LinkPolicy::originText, UserScripts::serviceOnlyHeader and the quick
 * action mapping with fixed text. The bridge test fills an in-memory SQLite download table before
 * it builds the script.
 */
#include "bridge/bridgescript.h"
#include "bridge/pagescripts.h"
#include "bridge/userscripts.h"
#include "downloads/downloaditemstore.h"
#include "shell/linkpolicy.h"
#include "testenvironment.h"

#include <QFile>
#include <QJSEngine>
#include <QSqlDatabase>

namespace {

// What a page offers the client's scripts: handlers that record their
// arguments, and the list of downloaded keys.
constexpr char PageStubs[] =
    "var window = this; var calls = [];"
    "var khClientHandlers = new Proxy({}, {get: function(t, name) {"
    "  return function() { calls.push([name].concat(Array.prototype.slice.call(arguments))); };"
    "}});"
    "window.clientEvents = {trigger: function(e) { calls.push(['trigger', e]); }};"
    "var windowsalreadydownload = ['keep-one-key', 'test'];";

// A notification payload whose text holds a colon, an apostrophe, escaped double quotes, an
// escaped backslash and an escaped newline, so a script that embeds it must carry the JSON escapes
// through unchanged.
constexpr char NotificationJson[] = "{\"title\":\"Alice:It's \\\"done\\\"\",\"content\":\"C:\\\\tmp\\nnext\",\"id\":7}";

// Puts together every character that can end or break a JS string literal: both quote kinds, a
// backslash, LF and CR, and U+2028 and U+2029. It then adds text that would close a call, start a
// new statement and open a line comment, followed by a closing script tag. A row passes only if
// all of it reaches the handler as plain data.
QString hostile()
{
    return QStringLiteral("a'b\"c\\d\ne\rf") + QChar(0x2028) + QChar(0x2029) +
           QStringLiteral("');alert(1);//</script><b>");
}

QString jsQuoted(const QString &text)
{
    // Adds double quotes without escaping anything, so it is used only for the fixed origin
    // strings, which hold no quote or backslash.
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Logs the JS error text and still returns the error value, so callers can assert on isError.
// Setup calls that ignore the result show a failure only in the log and in the later comparisons.
QJSValue run(QJSEngine &engine, const QString &script)
{
    const QJSValue result = engine.evaluate(script);
    if (result.isError())
        qWarning("%s", qPrintable(result.toString()));
    return result;
}

} // namespace

class TestPageScripts : public QObject
{
    Q_OBJECT

private slots:
    // Four script kinds, each with a plain id, hostile(), the JSON payload and an empty value,
    // giving sixteen rows.
    void valuesArriveUnchanged_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        for (const char *kind : {"gotoMessage", "enterProject", "fileDownloaded", "fileRemoved"}) {
            QTest::addRow("%s plain", kind) << kind << "5f1c0a7e2b9d4c3a1e000001";
            QTest::addRow("%s hostile", kind) << kind << hostile();
            QTest::addRow("%s json", kind) << kind << QString::fromUtf8(NotificationJson);
            QTest::addRow("%s empty", kind) << kind << "";
        }
    }
    void valuesArriveUnchanged()
    {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QJSEngine engine;
        engine.installExtensions(QJSEngine::AllExtensions);
        // The stubs must exist first, because every generated script refers to khClientHandlers,
        // clientEvents or windowsalreadydownload.
        run(engine, QLatin1String(PageStubs));

        QString script;
        QStringList expected;
        if (kind == QLatin1String("gotoMessage")) {
            script = PageScripts::gotoMessage(value);
            expected = QStringList{"gotoMessage", value};
        } else if (kind == QLatin1String("enterProject")) {
            script = PageScripts::enterProject(value);
            expected = QStringList{"enterProject", value};
        } else {
            // fileDownloaded and fileRemoved both trigger the same event name, so key "k" is
            // expected to produce the call ["trigger", "fileDownloaded:k"] for either one.
            script = kind == QLatin1String("fileDownloaded") ? PageScripts::fileDownloaded(value)
                                                             : PageScripts::fileRemoved(value);
            expected = QStringList{"trigger", QLatin1String("fileDownloaded:") + value};
        }
        QVERIFY(!run(engine, script).isError());
        const QJSValue calls = engine.globalObject().property("calls");
        // Exactly one recorded call means the value did not break out of its literal and cause
        // further calls.
        QCOMPARE(calls.property("length").toInt(), 1);
        QCOMPARE(calls.property(0).toVariant().toStringList(), expected);

        // Only fileDownloaded appends its key at the end of the list. fileRemoved of a key that is
        // not listed leaves both starting entries in place.
        const QStringList keys = engine.globalObject().property("windowsalreadydownload").toVariant().toStringList();
        if (kind == QLatin1String("fileDownloaded"))
            QCOMPARE(keys, (QStringList{"keep-one-key", "test", value}));
        else
            QCOMPARE(keys, (QStringList{"keep-one-key", "test"}));
    }

    // Lists the same key twice, removes it once, then removes a key that was never listed. Getting
    // back the two starting entries shows that one removal drops every copy and that an absent key
    // changes nothing.
    void fileRemovedDropsEveryCopyAndNothingElse()
    {
        QJSEngine engine;
        engine.installExtensions(QJSEngine::AllExtensions);
        run(engine, QLatin1String(PageStubs));
        run(engine, PageScripts::fileDownloaded(QStringLiteral("abcdefghij")));
        run(engine, PageScripts::fileDownloaded(QStringLiteral("abcdefghij")));
        run(engine, PageScripts::fileRemoved(QStringLiteral("abcdefghij")));
        run(engine, PageScripts::fileRemoved(QStringLiteral("never-listed")));
        QCOMPARE(engine.globalObject().property("windowsalreadydownload").toVariant().toStringList(),
                 (QStringList{"keep-one-key", "test"}));
    }

    void cleanUpTellsThePageAboutEveryKey()
    {
        QJSEngine engine;
        engine.installExtensions(QJSEngine::AllExtensions);
        run(engine, QLatin1String(PageStubs));
        QVERIFY(!run(engine, PageScripts::cleanUp()).isError());
        // cleanUp leaves the single entry "1" and makes two calls, one for each of the two
        // starting keys.
        QCOMPARE(engine.globalObject().property("windowsalreadydownload").toVariant().toStringList(), QStringList{"1"});
        QCOMPARE(engine.globalObject().property("calls").property("length").toInt(), 2);
    }

    // A script sent to the service's page runs only if the document it lands
    // in is still of the service's origin, and what it declares stays global.
    void scriptsRunOnlyInTheirOrigin_data()
    {
        QTest::addColumn<QString>("addressOrigin");
        QTest::addColumn<QString>("documentOrigin");
        QTest::addColumn<bool>("runs");
        QTest::newRow("service") << "http://127.0.0.1:8080"
                                 << "http://127.0.0.1:8080" << true;
        QTest::newRow("other port") << "http://127.0.0.1:8081"
                                    << "http://127.0.0.1:8081" << false;
        QTest::newRow("other site") << "https://other.example"
                                    << "https://other.example" << false;
        QTest::newRow("sandboxed service document") << "http://127.0.0.1:8080"
                                                    << "null" << false;
    }
    void scriptsRunOnlyInTheirOrigin()
    {
        QFETCH(QString, addressOrigin);
        QFETCH(QString, documentOrigin);
        QFETCH(bool, runs);
        QJSEngine engine;
        engine.installExtensions(QJSEngine::AllExtensions);
        run(engine, QLatin1String(PageStubs));
        // window.location.origin is the address and window.origin is the document's origin. The
        // sandboxed row keeps the service address but gives the document the origin "null", which
        // must also block the script.
        run(engine, QStringLiteral("window.location = {origin: %1}; window.origin = %2;")
                        .arg(jsQuoted(addressOrigin), jsQuoted(documentOrigin)));
        const QString service = QStringLiteral("http://127.0.0.1:8080");
        // Ends in a line comment, which must not swallow the guard's end.
        QVERIFY(!run(engine, PageScripts::onlyInOrigin(service, PageScripts::fileDownloaded(QStringLiteral("k1")) +
                                                                    QLatin1String("//")))
                     .isError());
        QVERIFY(!run(engine, PageScripts::onlyInOrigin(service, PageScripts::cleanUp())).isError());
        QVERIFY(!run(engine, PageScripts::onlyInOrigin(service, QStringLiteral("var declared = 1;"))).isError());
        // When the script runs, fileDownloaded makes 1 call and adds k1. cleanUp then reports each
        // of the three listed keys, for 1 + 3 = 4 calls. The var declaration makes no call.
        QCOMPARE(engine.globalObject().property("calls").property("length").toInt(), runs ? 4 : 0);
        // declared must become a global, so the guard must not wrap the script in a function
        // scope.
        QCOMPARE(run(engine, QStringLiteral("typeof declared")).toString(),
                 runs ? QStringLiteral("number") : QStringLiteral("undefined"));
        // When blocked, neither the append nor cleanUp touched the list, so the two starting
        // entries remain.
        QCOMPARE(engine.globalObject().property("windowsalreadydownload").toVariant().toStringList(),
                 runs ? QStringList{"1"} : (QStringList{"keep-one-key", "test"}));
    }

    void originText_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("origin");
        // Expected origins lowercase the scheme and host and drop the default ports and the user
        // info. IPv6 hosts keep their brackets, an IDN host is given in its ACE form, and an
        // address with no host gives an empty string.
        QTest::newRow("port kept") << "http://127.0.0.1:8080/projects?x=1"
                                   << "http://127.0.0.1:8080";
        QTest::newRow("default http port dropped") << "http://app.example:80/a"
                                                   << "http://app.example";
        QTest::newRow("default https port dropped") << "https://app.example:443/"
                                                    << "https://app.example";
        QTest::newRow("case") << "HTTPS://App.Example/"
                              << "https://app.example";
        QTest::newRow("user info dropped") << "https://u:p@app.example/"
                                           << "https://app.example";
        QTest::newRow("ipv6") << "http://[::1]:9000/"
                              << "http://[::1]:9000";
        QTest::newRow("idn") << "https://b\u00FCcher.example/"
                             << "https://xn--bcher-kva.example";
        QTest::newRow("no host") << "file:///tmp/x"
                                 << "";
    }
    void originText()
    {
        QFETCH(QString, url);
        QFETCH(QString, origin);
        QCOMPARE(LinkPolicy::originText(QUrl(url)), origin);
    }

    void serviceOnlyHeader_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("match");
        QTest::newRow("explicit port") << "http://127.0.0.1:8080/projects"
                                       << "http://127.0.0.1:8080/*";
        QTest::newRow("default https port written") << "https://App.Example/projects"
                                                    << "https://app.example:443/*";
        QTest::newRow("default http port written") << "http://app.example/projects"
                                                   << "http://app.example:80/*";
        QTest::newRow("not a web address") << "file:///tmp/projects"
                                           << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void serviceOnlyHeader()
    {
        QFETCH(QString, service);
        QFETCH(QString, match);
        const QString header = UserScripts::serviceOnlyHeader(QUrl(service));
        if (match.isEmpty()) {
            QVERIFY(header.isEmpty());
            return;
        }
        // The header is three comment lines, each ending in a newline.
        QCOMPARE(header, QStringLiteral("// ==UserScript==\n// @match %1\n// ==/UserScript==\n").arg(match));
        // Still valid script in front of the bridge.
        QJSEngine engine;
        // Because the header holds only comments, prepending it to a script still leaves valid JS:
        // here it evaluates to 1.
        QVERIFY(!run(engine, header + QLatin1String("1")).isError());
    }

    void quickActionCommands_data()
    {
        // The mapping matches the whole command exactly. Unknown text, or a known command in a
        // different case, gives an empty script.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("script");
        QTest::newRow("task") << "/addtask"
                              << "khClientHandlers.openAppCreator('task')";
        QTest::newRow("meeting") << "/addmeeting"
                                 << "khClientHandlers.openAppCreator('event')";
        QTest::newRow("chat") << "/conversation"
                              << "khClientHandlers.openChatModal()";
        QTest::newRow("upload") << "/uploadfile"
                                << "khClientHandlers.fileUpload()";
        QTest::newRow("unknown") << "/rm -rf"
                                 << "";
        QTest::newRow("case matters") << "/ME"
                                      << "";
    }
    void quickActionCommands()
    {
        QFETCH(QString, command);
        QFETCH(QString, script);
        QCOMPARE(PageScripts::quickActionCommand(command), script);
    }

    void bridgeScriptListsFinishedKeys()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        QVERIFY(createDownloadTable());
        // QVERIFY inside this void lambda returns only from the lambda, so a failed insert is
        // recorded but the test body keeps going.
        const auto add = [](const QString &key, int state) {
            QVERIFY(insertDownload({key, key + ".txt", "http://x/" + key, "/tmp/" + key, "1 KB"}));
            QVERIFY(updateFileState(state, key));
        };
        // Per these rows, a finished key of 9 characters is left out while one of 10 is listed.
        // The 11-character key is left out because it is not finished. The key holding an
        // apostrophe, a backslash and a newline is finished and is listed.
        add(QStringLiteral("abcdefghi"), FileFinished);  // 9 characters: not listed
        add(QStringLiteral("abcdefghij"), FileFinished); // 10: listed
        add(QStringLiteral("klmnopqrstu"), FileNotFinished);
        add(QStringLiteral("it's\\a key\n"), FileFinished);

        QFile clientFile(QStringLiteral(":/html/qwebchannel.js"));
        QVERIFY(clientFile.open(QIODevice::ReadOnly));
        const QString client = QString::fromUtf8(clientFile.readAll());
        QVERIFY(client.contains(QLatin1String("QWebChannel")));

        const QString script = BridgeScript::build();
        const QString fixed = BridgeScript::templateText();
        QCOMPARE(fixed.size(), 863);
        QVERIFY(fixed.startsWith(QLatin1String("var WebExtensionWin10=function(){};")));
        QVERIFY(fixed.endsWith(QLatin1String("callback('granted');};")));
        // Each listed key is written as a single-quoted JS literal, with the apostrophe as \', the
        // backslash doubled and the newline as \n, and 'test' is always added last.
        const QString keyList =
            QStringLiteral("var windowsalreadydownload=['abcdefghij','it\\'s\\\\a key\\n','test'];");
        // The whole script is the template with the client library put in its %1, followed by the
        // key list.
        QCOMPARE(script, fixed.arg(client) + keyList);

        // The script runs as is: the channel is not there yet, so it waits for
        // it, and the page can read the list.
        QJSEngine engine;
        engine.installExtensions(QJSEngine::AllExtensions);
        // The page has no channel transport, and setTimeout only counts its calls, so the bridge's
        // wait for the channel is counted rather than scheduled.
        run(engine, QStringLiteral("var window = this; var retried = 0; var setTimeout = function() { retried++; };"));
        QVERIFY(!run(engine, script).isError());
        QCOMPARE(engine.globalObject().property("retried").toInt(), 1);
        QCOMPARE(engine.globalObject().property("windowsalreadydownload").toVariant().toStringList(),
                 (QStringList{"abcdefghij", "it's\\a key\n", "test"}));
        // QWebChannel is still undefined globally, so the inserted client library stays inside the
        // script's own scope.
        QVERIFY(run(engine, QStringLiteral("typeof QWebChannel")).toString() == QLatin1String("undefined"));
        // The Notification stub calls back at once with 'granted', so n is already set when this
        // evaluate returns.
        QVERIFY(
            !run(engine, QStringLiteral("var n; Notification.requestPermission(function(p) { n = p; }); n")).isError());
        QCOMPARE(run(engine, QStringLiteral("n")).toString(), QStringLiteral("granted"));

        db.close();
    }

    void bridgeScriptWithoutDownloads()
    {
        // No open database: the list holds only 'test'.
        const QString script = BridgeScript::compose(QString(), QString());
        QVERIFY(script.endsWith(QLatin1String("})();window.Notification=function(){};window.Notification."
                                              "requestPermission =function(callback){callback('granted');};"
                                              "var windowsalreadydownload=['test'];")));
    }
};

KH_TEST_MAIN(TestPageScripts)
#include "tst_pagescripts.moc"
