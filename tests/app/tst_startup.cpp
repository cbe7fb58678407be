/*
 * Unit checks for start-up helpers that need no running client. They cover the Accept-Language and
 * user-agent strings a profile sends, how arguments switch remote debugging on, and which engine
 * switches are stripped. Further checks cover where the single-instance socket may live, and three
 * guards on text leaving the program: the message box's record of texts, the capped diagnostic log
 * and the escaping of strings into JavaScript. Each slot calls a helper directly and compares with
 * fixed rows. The folder case builds real directories under a QTemporaryDir so that mode, link and
 * ownership are tested on the file system.
 */
#include "app/diagnosticlog.h"
#include "app/messagebox.h"
#include "app/profileidentity.h"
#include "app/singleinstance.h"
#include "bridge/fontscript.h"
#include "bridge/jsliteral.h"
#include "testenvironment.h"

#include <QDir>
#include <QJSEngine>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void acceptLanguage_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("header");
        QTest::newRow("one") << QStringList{"zh-CN"} << "zh-CN";
        // The first language carries no q value; later ones get falling weights written with two
        // decimals, here 0.67 and 0.33.
        QTest::newRow("three") << QStringList{"zh-CN", "en-US", "en"} << "zh-CN,en-US;q=0.67,en;q=0.33";
        QTest::newRow("two") << QStringList{"en-US", "en"} << "en-US,en;q=0.50";
        // An empty list gives an empty header.
        QTest::newRow("none") << QStringList{} << "";
    }
    void acceptLanguage()
    {
        QFETCH(QStringList, languages);
        QFETCH(QString, header);
        QCOMPARE(ProfileIdentity::acceptLanguage(languages), header);
    }

    void userAgentDropsTheEngineToken_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("5.15") << "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
                                 "QtWebEngine/5.15.13 Chrome/87.0.4280.144 Safari/537.36";
        QTest::newRow("5.12") << "Mozilla/5.0 (Windows NT 6.2) AppleWebKit/537.36 (KHTML, like Gecko) "
                                 "QtWebEngine/5.12.4 Chrome/69.0.3497.128 Safari/537.36";
    }
    // Whatever engine string goes in, the engine token is removed, the KHTML part is kept, and the
    // given version is appended as the program's own last token.
    void userAgentDropsTheEngineToken()
    {
        QFETCH(QString, engine);
        const QString agent = ProfileIdentity::userAgent(engine, QStringLiteral("1.13"));
        QVERIFY(!agent.contains(QLatin1String("QtWebEngine")));
        QVERIFY(agent.endsWith(QLatin1String("Safari/537.36 Kestrelhub/1.13")));
        QVERIFY(agent.contains(QLatin1String("(KHTML, like Gecko) Chrome/")));
    }

    // The first argument is the program name and is never read as an option. Without -debug the
    // preset is returned, and -debug alone gives 23654. A -nodebug anywhere clears the port, even
    // a preset one, whatever the order.
    void remoteDebuggingIsOptIn_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("port");
        QTest::newRow("default off") << QStringList{"kestrelhub"} << "" << "";
        QTest::newRow("-debug") << QStringList{"kestrelhub", "-debug"} << "" << "23654";
        QTest::newRow("preset kept") << QStringList{"kestrelhub"} << "9222" << "9222";
        QTest::newRow("-nodebug wins") << QStringList{"kestrelhub", "-debug", "-nodebug"} << "" << "";
        QTest::newRow("-nodebug first") << QStringList{"kestrelhub", "-nodebug", "-debug"} << "9222" << "";
        QTest::newRow("program name ignored") << QStringList{"-debug"} << "" << "";
    }
    void remoteDebuggingIsOptIn()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, preset);
        QFETCH(QString, port);
        QCOMPARE(remoteDebuggingPort(arguments, preset), port);
    }

    void remoteDebuggingSwitches_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("removed");
        QTest::newRow("port") << "--remote-debugging-port=9222" << true;
        QTest::newRow("port, one dash") << "-remote-debugging-port=9222" << true;
        QTest::newRow("upper case") << "--Remote-Debugging-Port=9222" << true;
        QTest::newRow("address") << "--remote-debugging-address=0.0.0.0" << true;
        QTest::newRow("pipe, no value") << "--remote-debugging-pipe" << true;
        QTest::newRow("other switch") << "--disable-gpu" << false;
        QTest::newRow("our own option") << "-nodebug" << false;
        // Only an argument that is itself the switch counts; the same text inside another switch's
        // value or inside a URL does not.
        QTest::newRow("a value that mentions it") << "--user-agent=--remote-debugging-port=1" << false;
        QTest::newRow("an address to open") << "http://example.com/?remote-debugging-port=1" << false;
    }
    void remoteDebuggingSwitches()
    {
        QFETCH(QString, argument);
        QFETCH(bool, removed);
        QCOMPARE(isRemoteDebuggingSwitch(argument), removed);
        // Placed between two other switches, so the filter is seen to drop just the matching entry
        // and keep both neighbours.
        const QStringList arguments{"--disable-gpu", argument, "--no-sandbox"};
        QCOMPARE(withoutRemoteDebuggingSwitches(arguments).contains(argument), !removed);
        QCOMPARE(withoutRemoteDebuggingSwitches(arguments).size(), removed ? 2 : 3);
    }

    // The single-instance socket's folder: private, or none at all.
    void singleInstanceFolder_data()
    {
        QTest::addColumn<QString>("runtime"); // "" none, "private", "open"
        QTest::addColumn<QString>(
            "fallback"); // state of the fallback folder before: "", "private", "open", "link", "foreign"
        QTest::addColumn<QString>("expected"); // "runtime", "fallback" or ""
        QTest::newRow("private runtime folder") << "private"
                                                << ""
                                                << "runtime";
        QTest::newRow("no runtime folder") << ""
                                           << ""
                                           << "fallback";
        QTest::newRow("runtime folder open to others") << "open"
                                                       << ""
                                                       << "fallback";
        QTest::newRow("own fallback from an earlier run") << ""
                                                          << "private"
                                                          << "fallback";
        // A fallback folder that already exists is reused only if it is private and ours. An open,
        // linked or foreign one makes the lookup give up with an empty result rather than choose
        // another name.
        QTest::newRow("fallback open to others") << ""
                                                 << "open"
                                                 << "";
        QTest::newRow("fallback is a link") << ""
                                            << "link"
                                            << "";
        QTest::newRow("fallback of another user") << ""
                                                  << "foreign"
                                                  << "";
    }
    void singleInstanceFolder()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, fallback);
        QFETCH(QString, expected);
        // Giving the folder to another owner needs root, so that row is skipped otherwise.
        if (fallback == QLatin1String("foreign") && ::geteuid() != 0)
            QSKIP("making a folder of another user needs root");

        QTemporaryDir root;
        const QString temp = root.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(temp));
        QString runtimeFolder;
        if (!runtime.isEmpty()) {
            runtimeFolder = root.filePath(QStringLiteral("run"));
            QVERIFY(::mkdir(QFile::encodeName(runtimeFolder).constData(), 0700) == 0);
            if (runtime == QLatin1String("open"))
                QVERIFY(::chmod(QFile::encodeName(runtimeFolder).constData(), 0777) == 0);
        }
        // The fallback name is fixed: the prefix plus the effective user id, inside the given
        // temporary folder; the test builds the same path to seed and compare.
        const QString fallbackFolder = temp + QStringLiteral("/kestrelhub-%1").arg(::geteuid());
        const QByteArray fallbackPath = QFile::encodeName(fallbackFolder);
        if (fallback == QLatin1String("private") || fallback == QLatin1String("open") ||
            fallback == QLatin1String("foreign")) {
            QVERIFY(::mkdir(fallbackPath.constData(), 0700) == 0);
            if (fallback == QLatin1String("open"))
                QVERIFY(::chmod(fallbackPath.constData(), 0777) == 0);
            if (fallback == QLatin1String("foreign"))
                QVERIFY(::chown(fallbackPath.constData(), 65534, 65534) == 0);
        } else if (fallback == QLatin1String("link")) {
            const QString target = root.filePath(QStringLiteral("elsewhere"));
            QVERIFY(::mkdir(QFile::encodeName(target).constData(), 0700) == 0);
            // A link to a private folder of ours still fails: what counts is the entry itself, not
            // its target.
            QVERIFY(QFile::link(target, fallbackFolder));
        }

        // Rows without a runtime folder pass an empty string for it.
        const QString folder = SingleInstance::socketFolder(runtimeFolder, temp);
        if (expected == QLatin1String("runtime")) {
            QCOMPARE(folder, runtimeFolder);
        } else if (expected == QLatin1String("fallback")) {
            QCOMPARE(folder, fallbackFolder);
            // For a fallback the call made or reused, lstat confirms mode 0700 and our uid on the
            // entry itself, so a link could not pass.
            QVERIFY(SingleInstance::isPrivateFolder(folder));
            struct stat info {
            };
            QVERIFY(::lstat(fallbackPath.constData(), &info) == 0);
            QCOMPARE(int(info.st_mode & 0777), 0700);
            QCOMPARE(info.st_uid, ::geteuid());
        } else {
            QVERIFY2(folder.isEmpty(), qPrintable(folder));
        }
        QVERIFY(folder != temp); // never a name in the shared folder itself
    }

    // Message texts are kept only once a test has asked for them.
    void messageBoxTextsKeptOnlyOnRequest()
    {
        // The queued answer is returned without a box being shown; with no clear call yet, titles
        // and texts are not recorded.
        MessageBox::queueAnswer(QMessageBox::Yes);
        QCOMPARE(MessageBox::question(nullptr, QStringLiteral("Certificate"), QStringLiteral("secret.example")),
                 QMessageBox::Yes);
        QVERIFY(MessageBox::shownBoxes().isEmpty());

        // After the clear, each box is kept as title|text.
        MessageBox::clearShownBoxes();
        MessageBox::queueAnswer(QMessageBox::No);
        QCOMPARE(MessageBox::question(nullptr, QStringLiteral("Camera"), QStringLiteral("app.example")),
                 QMessageBox::No);
        QCOMPARE(MessageBox::shownBoxes(), QStringList{QStringLiteral("Camera|app.example")});
    }

    void diagnosticLogKeepsTwentyEntries()
    {
        // Starts from an empty log. Records whose file is a qrc: script or a loopback URL are
        // dropped, so only the last two appear. They are indexed from 0 and shaped as
        // [index]message-file-function, with a null file or function left empty.
        DiagnosticLog::clearForTests();
        DiagnosticLog::record(QStringLiteral("page noise"), "qrc:/x.js", "f");
        DiagnosticLog::record(QStringLiteral("loopback"), "http://127.0.0.1/a", "f");
        DiagnosticLog::record(QStringLiteral("first"), "main.cpp", "run");
        DiagnosticLog::record(QStringLiteral("second"), nullptr, nullptr);
        QCOMPARE(DiagnosticLog::text(), QStringLiteral("[0]first-main.cpp-run[1]second--"));
        // After 32 accepted records the log holds only 20, numbered 0 to 19.
        for (int i = 0; i < 30; ++i)
            DiagnosticLog::record(QStringLiteral("m"), "a.cpp", "f");
        QVERIFY(DiagnosticLog::text().contains(QLatin1String("[19]m")));
        QVERIFY(!DiagnosticLog::text().contains(QLatin1String("[20]")));
    }

    // Whatever the text, the literal evaluates back to exactly that text.
    void jsStringLiteralRoundTrips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "Helvetica Neue,PingFang SC,微软雅黑";
        QTest::newRow("quotes") << "a'b\"c";
        QTest::newRow("backslash") << "C:\\dir\\'";
        QTest::newRow("breaks") << "line\nnext\rlast";
        // U+2028 and U+2029 end a string literal in older JavaScript engines, so the literal must
        // escape them; the test also checks that U+2028 never appears raw.
        QTest::newRow("separators") << QString::fromUtf16(u"a\u2028b\u2029c");
        // A raw closing script tag would end an inline script element in an HTML page, whatever
        // the quoting.
        QTest::newRow("script end") << "</script><script>alert(1)</script>";
        QTest::newRow("controls") << QString(QChar(0)) + QChar(0x1b) + QChar(0x7f);
        QTest::newRow("json") << "{\"id\":\"5f1\",\"title\":\"A's \\\"quoted\\\"\\n\"}";
    }
    void jsStringLiteralRoundTrips()
    {
        QFETCH(QString, text);
        QJSEngine engine;
        // The parentheses make the engine read the literal as an expression; a quote that escaped
        // it would show up as an error or a different value.
        const QJSValue value = engine.evaluate(QStringLiteral("(") + jsStringLiteral(text) + QStringLiteral(")"));
        QVERIFY2(!value.isError(), qPrintable(value.toString()));
        QCOMPARE(value.toString(), text);
        QVERIFY(!jsStringLiteral(text).contains(QChar(0x2028)));
    }

    void fontScriptKeepsTheListInsideTheString()
    {
        QJSEngine engine;
        // A minimal document object lets the assignment run outside a browser; hacked turns true
        // only if the hostile text broke out of its quotes.
        engine.evaluate(QStringLiteral("var document = {body: {style: {}}}; var hacked = false;"));
        const QString hostile = QStringLiteral("Arial'; hacked = true; '");
        engine.evaluate(fontFamilyScript(hostile));
        QCOMPARE(engine.evaluate(QStringLiteral("document.body.style.fontFamily")).toString(), hostile);
        QCOMPARE(engine.evaluate(QStringLiteral("hacked")).toBool(), false);
        // The plain case fixes the exact form: the list inside single quotes with no trailing
        // semicolon.
        QCOMPARE(fontFamilyScript(QStringLiteral("Arial,sans-serif")),
                 QStringLiteral("document.body.style.fontFamily = 'Arial,sans-serif'"));
    }
};

KH_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
