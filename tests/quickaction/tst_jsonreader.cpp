/*
 * Checks JsonReader::parse in three ways: against a table of its lenient rules, against
 * QJsonDocument on documents both accept, and against the nesting cap. Each table row gives the
 * input, the expected ok flag and the exact QVariant, type included, so number typing and what a
 * failed parse returns are both fixed. The standard comparison sends both results back through
 * QJsonDocument before comparing. The depth test nests arrays and objects to, just past and far
 * past JsonReader::MaxDepth and expects failure beyond the cap.
 */
#include "quickaction/jsonreader.h"

#include <QJsonDocument>
#include <QtTest>

// The project list's own JSON reader: its leniencies are part of what the
// service relies on, and where its rules agree with JSON it must read what
// Qt's parser reads.
class TestJsonReader : public QObject
{
    Q_OBJECT

private slots:
    void readerRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QVariant>("expected");

        // Rows written with 1u expect uint, because a non-negative integer that fits in 32 bits
        // comes back as uint.
        const auto list = [](std::initializer_list<QVariant> items) { return QVariant(QVariantList(items)); };
        QTest::newRow("double comma") << "[1,,2]" << true << list({1u, 2u});
        QTest::newRow("no comma") << "[1 2]" << true << list({1u, 2u});
        QTest::newRow("leading and trailing commas") << "[,1,]" << true << list({1u});
        // Integer type ladder: -5 fits int; 3000000000 is above int's 2147483647 but fits uint;
        // 5000000000 is above uint's 4294967295, so qulonglong; -3000000000 is below int's
        // minimum, so qlonglong.
        QTest::newRow("negative is int") << "-5" << true << QVariant(int(-5));
        QTest::newRow("above int is uint") << "3000000000" << true << QVariant(uint(3000000000u));
        QTest::newRow("above uint is qulonglong") << "5000000000" << true << QVariant(qulonglong(5000000000ull));
        QTest::newRow("below int is qlonglong") << "-3000000000" << true << QVariant(qlonglong(-3000000000ll));
        QTest::newRow("decimal is double") << "2.5" << true << QVariant(2.5);
        // Exponents and integers past 64 bits are not converted: they come back as their own text,
        // and ok is still true.
        QTest::newRow("exponent stays text") << "1e5" << true << QVariant(QStringLiteral("1e5"));
        QTest::newRow("beyond 64 bits stays text")
            << "99999999999999999999" << true << QVariant(QStringLiteral("99999999999999999999"));
        QTest::newRow("booleans and null") << "[true, false, null]" << true << list({true, false, QVariant()});
        // Parsing stops after the first complete value, so trailing text does not make it fail.
        QTest::newRow("text after the value ignored") << "[1] garbage" << true << list({1u});
        QTest::newRow("white space around") << " \t\r\n\"x\" " << true << QVariant(QStringLiteral("x"));
        QTest::newRow("escapes") << "\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\"" << true
                                 << QVariant(QStringLiteral("a\"b\\c/d\b\f\n\r\t"));
        QTest::newRow("unicode escape") << "\"\\u4e2d\\u6587\"" << true << QVariant(QStringLiteral("中文"));
        QTest::newRow("bad hex gives code 0")
            << "\"a\\uzzzzb\"" << true << QVariant(QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
        QTest::newRow("unknown escape gives nothing") << "\"a\\qb\"" << true << QVariant(QStringLiteral("ab"));
        QTest::newRow("later member wins") << "{\"a\":1,\"a\":2}" << true << QVariant(QVariantMap{{"a", 2u}});
        QTest::newRow("member commas optional")
            << "{,\"a\":1 \"b\":2,,}" << true << QVariant(QVariantMap{{"a", 1u}, {"b", 2u}});
        // A member name's first character is skipped, whatever it is.
        QTest::newRow("member name after a digit") << "{1ab\":1}" << true << QVariant(QVariantMap{{"ab", 1u}});
        QTest::newRow("member name after a bracket") << "{[ab\":1}" << true << QVariant(QVariantMap{{"ab", 1u}});
        // With x in the skipped position the parse fails and gives an empty map.
        QTest::newRow("member name must start with a token") << "{xab\":1}" << false << QVariant(QVariantMap());

        // On failure the result is an empty map or list when an object or array had begun, and an
        // invalid QVariant otherwise.
        QTest::newRow("object cut off") << "{\"a\":1" << false << QVariant(QVariantMap());
        QTest::newRow("array cut off") << "[1,2" << false << QVariant(QVariantList());
        QTest::newRow("member without colon") << "{\"a\" 1}" << false << QVariant(QVariantMap());
        QTest::newRow("string cut off") << "\"abc" << false << QVariant();
        QTest::newRow("cut off after backslash") << "\"abc\\" << false << QVariant();
        QTest::newRow("short unicode escape") << "\"\\u12" << false << QVariant();
        QTest::newRow("empty text") << "" << false << QVariant();
        QTest::newRow("white space only") << "  \n " << false << QVariant();
        // Literal words are case-sensitive.
        QTest::newRow("upper-case word") << "TRUE" << false << QVariant();
        QTest::newRow("stray closer in array") << "[1}" << false << QVariant(QVariantList());
    }

    void readerRules()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QVariant, expected);
        // success starts as the opposite of the expected flag, so the check shows that parse
        // really wrote it.
        bool success = !ok;
        const QVariant result = JsonReader::parse(text, &success);
        QCOMPARE(success, ok);
        QCOMPARE(result, expected);
        // QVariant equality can match numbers of different types, so the type is compared on its
        // own.
        QCOMPARE(result.userType(), expected.userType());
    }

    // Documents where the reader's rules and JSON agree: both read the same.
    void agreesWithStandardJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("projects") << QByteArray(
            "[{\"_id\":\"5f1\",\"name\":\"Alpha\",\"pinyin\":\"alpha\",\"logo\":\"a.svg\","
            "\"isStar\":true,\"unreadCount\":3},{\"_id\":\"5f2\",\"name\":\"市场\","
            "\"pinyin\":\"shichang\",\"logo\":\"\",\"isStar\":false,\"unreadCount\":0}]");
        QTest::newRow("nested") << QByteArray("{\"a\":{\"b\":[[],{},[{\"c\":null}]]},\"d\":\"e\\nf\"}");
        QTest::newRow("pretty printed") << QByteArray(
            "{\n  \"list\": [\n    1.5,\n    -2.25\n  ],\n  \"ok\": false\n}");
        QTest::newRow("escaped text") << QByteArray("[\"quote \\\" backslash \\\\ tab \\t \\u00e9 \\u2028\"]");
        QTest::newRow("empty containers") << QByteArray("[[], {}, \"\"]");
    }

    void agreesWithStandardJson()
    {
        QFETCH(QByteArray, json);
        bool ok = false;
        const QVariant ours = JsonReader::parse(QString::fromUtf8(json), &ok);
        QVERIFY(ok);
        // Checks that Qt accepted the document too, so the row really is one both readers agree
        // on.
        const QVariant standard = QJsonDocument::fromJson(json).toVariant();
        QVERIFY(standard.isValid());
        // Qt reads every number as a double; compare through JSON again.
        QCOMPARE(QJsonDocument::fromVariant(ours).toJson(), QJsonDocument::fromVariant(standard).toJson());
    }

    void deepNestingFailsInsteadOfOverflowing_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("ok");
        // The cap is inclusive: MaxDepth levels parse, one more fails.
        QTest::newRow("at the cap") << JsonReader::MaxDepth << true;
        QTest::newRow("past the cap") << JsonReader::MaxDepth + 1 << false;
        QTest::newRow("far past the cap") << 1000000 << false;
    }

    void deepNestingFailsInsteadOfOverflowing()
    {
        QFETCH(int, depth);
        QFETCH(bool, ok);
        // The array string uses the full depth; for the 1000000 row that is a million opening
        // brackets, which parse must reject without overflowing the stack.
        const QString arrays = QString(depth, QLatin1Char('[')) + QString(depth, QLatin1Char(']'));
        QString objects;
        // Object nesting is limited to MaxDepth + 1 levels of {"a": around 1, which is enough to
        // cross the cap.
        for (int i = 0; i < qMin(depth, JsonReader::MaxDepth + 1); ++i)
            objects += QLatin1String("{\"a\":");
        objects += QLatin1String("1") + QString(qMin(depth, JsonReader::MaxDepth + 1), QLatin1Char('}'));
        bool success = !ok;
        JsonReader::parse(arrays, &success);
        QCOMPARE(success, ok);
        // For the 1000000 row the object string is not parsed, since it holds only MaxDepth + 1
        // levels.
        if (depth <= JsonReader::MaxDepth + 1) {
            success = !ok;
            JsonReader::parse(objects, &success);
            QCOMPARE(success, ok);
        }
    }
};

QTEST_GUILESS_MAIN(TestJsonReader)
#include "tst_jsonreader.moc"
