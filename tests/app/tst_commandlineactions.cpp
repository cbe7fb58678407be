/*
 * Unit tests for CommandLineActions. parse turns a start's argument list into at most one Action
 * or an error. toArgument and fromArgument carry an Action as one line from a second start to the
 * running client. Data rows give the arguments, the expected Action and whether an error is
 * expected. handedOver checks the round trip for every kind and quiet mode, and that usage() names
 * each option.
 */
#include "app/commandlineactions.h"

#include <QtTest>

using namespace CommandLineActions;

// Registered so Action can be a test data column and QFETCH target.
Q_DECLARE_METATYPE(CommandLineActions::Action)

namespace QTest
{
template <> char *toString(const Action &action)
{
    // QTest frees the returned buffer, hence the qstrdup copy. Reusing toArgument makes a failure
    // print the option form.
    return qstrdup(qPrintable(QStringLiteral("Action(%1)").arg(toArgument(action))));
}
} // namespace QTest

// Which action a start of the program asks for, and what it hands over.
class TestCommandLineActions : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Action>("action");
        QTest::addColumn<bool>("refused");
        // A default-built Action means no action; refused rows expect it too.
        const Action none;
        QTest::newRow("nothing") << QStringList{} << none << false;
        // A link argument is neither an action nor an error.
        QTest::newRow("a link") << QStringList{QStringLiteral("kestrelhub://projects/p1")} << none << false;
        QTest::newRow("toggle") << QStringList{QStringLiteral("--toggle-window")} << Action{Kind::ToggleWindow}
                                << false;
        // Unrelated options around an action are ignored, not refused.
        QTest::newRow("among other options")
            << QStringList{QStringLiteral("-nodebug"), QStringLiteral("--quick-action"), QStringLiteral("-swrast")}
            << Action{Kind::QuickAction} << false;
        QTest::newRow("capture") << QStringList{QStringLiteral("--screen-capture")} << Action{Kind::ScreenCapture}
                                 << false;
        QTest::newRow("quiet for an hour") << QStringList{QStringLiteral("--do-not-disturb=1h")}
                                           << Action{Kind::DoNotDisturb, QuietMode::OneHour} << false;
        QTest::newRow("quiet till morning") << QStringList{QStringLiteral("--do-not-disturb=tomorrow")}
                                            << Action{Kind::DoNotDisturb, QuietMode::Tomorrow} << false;
        // The value is matched without regard to case.
        QTest::newRow("quiet on, any case")
            << QStringList{QStringLiteral("--do-not-disturb=ON")} << Action{Kind::DoNotDisturb, QuietMode::On} << false;
        QTest::newRow("quiet off") << QStringList{QStringLiteral("--do-not-disturb=off")}
                                   << Action{Kind::DoNotDisturb, QuietMode::Off} << false;
        // Each of these three do-not-disturb rows has a missing, empty or unknown value and is
        // refused.
        QTest::newRow("quiet without a value") << QStringList{QStringLiteral("--do-not-disturb")} << none << true;
        QTest::newRow("quiet, empty value") << QStringList{QStringLiteral("--do-not-disturb=")} << none << true;
        QTest::newRow("quiet, unknown value") << QStringList{QStringLiteral("--do-not-disturb=2h")} << none << true;
        // Two actions in one start are refused outright; neither is chosen.
        QTest::newRow("two actions") << QStringList{QStringLiteral("--toggle-window"), QStringLiteral("--quick-action")}
                                     << none << true;
        // Options match only whole: a longer name that begins like an action is neither action nor
        // error.
        QTest::newRow("an option merely like one")
            << QStringList{QStringLiteral("--toggle-windows"), QStringLiteral("--do-not-disturbance=on")} << none
            << false;
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Action, action);
        QFETCH(bool, refused);
        // The program's own name never counts, whatever it is.
        const Parsed parsed = CommandLineActions::parse(QStringList{QStringLiteral("--toggle-window")} + arguments);
        QCOMPARE(parsed.action, action);
        // The error text is non-empty exactly when the row expects a refusal.
        QCOMPARE(!parsed.error.isEmpty(), refused);
    }

    // What a second start sends is read back as the same action by the
    // running client, and nothing else (a link, a stray line) reads as one.
    void handedOver_data()
    {
        QTest::addColumn<Action>("action");
        QTest::newRow("toggle") << Action{Kind::ToggleWindow};
        QTest::newRow("quick action") << Action{Kind::QuickAction};
        QTest::newRow("capture") << Action{Kind::ScreenCapture};
        // One row per QuietMode, each named by its integer value.
        for (QuietMode mode : {QuietMode::On, QuietMode::Off, QuietMode::OneHour, QuietMode::Tomorrow})
            QTest::newRow(qPrintable(QStringLiteral("quiet %1").arg(int(mode)))) << Action{Kind::DoNotDisturb, mode};
    }

    void handedOver()
    {
        QFETCH(Action, action);
        const QString line = toArgument(action);
        QVERIFY(line.startsWith(QLatin1String("--")));
        QCOMPARE(fromArgument(line), action);
        // Only the part before '=' must appear in usage(), so "--do-not-disturb" covers all of its
        // modes.
        QVERIFY2(usage().contains(line.section(QLatin1Char('='), 0, 0)), "--help names every action");
    }

    void otherLinesAreNoAction()
    {
        // Only exact lines count: an empty line, a link, a trailing space or newline, or another
        // option each read as no action.
        for (const char *line :
             {"", "kestrelhub://projects/p1", "--toggle-window ", "--do-not-disturb=1h\n", "-nodebug"})
            QVERIFY2(fromArgument(QLatin1String(line)).isNone(), line);
    }
};

QTEST_GUILESS_MAIN(TestCommandLineActions)
#include "tst_commandlineactions.moc"
