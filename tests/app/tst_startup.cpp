#include "app/diagnosticlog.h"
#include "app/profileidentity.h"
#include "bridge/fontscript.h"
#include "bridge/jsliteral.h"
#include "testenvironment.h"

#include <QJSEngine>

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void acceptLanguage_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("header");
        QTest::newRow("one") << QStringList{"zh-CN"} << "zh-CN";
        QTest::newRow("three") << QStringList{"zh-CN", "en-US", "en"} << "zh-CN,en-US;q=0.67,en;q=0.33";
        QTest::newRow("two") << QStringList{"en-US", "en"} << "en-US,en;q=0.50";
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
    void userAgentDropsTheEngineToken()
    {
        QFETCH(QString, engine);
        const QString agent = ProfileIdentity::userAgent(engine, QStringLiteral("1.13"));
        QVERIFY(!agent.contains(QLatin1String("QtWebEngine")));
        QVERIFY(agent.endsWith(QLatin1String("Safari/537.36 Kestrelhub/1.13")));
        QVERIFY(agent.contains(QLatin1String("(KHTML, like Gecko) Chrome/")));
    }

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

    void diagnosticLogKeepsTwentyEntries()
    {
        DiagnosticLog::clearForTests();
        DiagnosticLog::record(QStringLiteral("page noise"), "qrc:/x.js", "f");
        DiagnosticLog::record(QStringLiteral("loopback"), "http://127.0.0.1/a", "f");
        DiagnosticLog::record(QStringLiteral("first"), "main.cpp", "run");
        DiagnosticLog::record(QStringLiteral("second"), nullptr, nullptr);
        QCOMPARE(DiagnosticLog::text(), QStringLiteral("[0]first-main.cpp-run[1]second--"));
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
        QTest::newRow("separators") << QString::fromUtf16(u"a\u2028b\u2029c");
        QTest::newRow("script end") << "</script><script>alert(1)</script>";
        QTest::newRow("controls") << QString(QChar(0)) + QChar(0x1b) + QChar(0x7f);
        QTest::newRow("json") << "{\"id\":\"5f1\",\"title\":\"A's \\\"quoted\\\"\\n\"}";
    }
    void jsStringLiteralRoundTrips()
    {
        QFETCH(QString, text);
        QJSEngine engine;
        const QJSValue value = engine.evaluate(QStringLiteral("(") + jsStringLiteral(text) + QStringLiteral(")"));
        QVERIFY2(!value.isError(), qPrintable(value.toString()));
        QCOMPARE(value.toString(), text);
        QVERIFY(!jsStringLiteral(text).contains(QChar(0x2028)));
    }

    void fontScriptKeepsTheListInsideTheString()
    {
        QJSEngine engine;
        engine.evaluate(QStringLiteral("var document = {body: {style: {}}}; var hacked = false;"));
        const QString hostile = QStringLiteral("Arial'; hacked = true; '");
        engine.evaluate(fontFamilyScript(hostile));
        QCOMPARE(engine.evaluate(QStringLiteral("document.body.style.fontFamily")).toString(), hostile);
        QCOMPARE(engine.evaluate(QStringLiteral("hacked")).toBool(), false);
        QCOMPARE(fontFamilyScript(QStringLiteral("Arial,sans-serif")),
                 QStringLiteral("document.body.style.fontFamily = 'Arial,sans-serif'"));
    }
};

KH_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
