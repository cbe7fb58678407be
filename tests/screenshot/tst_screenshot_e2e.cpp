#include "e2esession.h"
#include "screenshot/capturegeometry.h"
#include "testenvironment.h"
#include "xwindows.h"

#include <QClipboard>
#include <QScreen>

namespace
{

constexpr char CaptureTitle[] = "Screen Capture";
// The tool bar's size, and the finish button's middle within it.
constexpr QSize ToolBarSize{241, 211};
constexpr QPoint FinishButtonMiddle{200 + 18, 15};

QJsonObject dataOf(const QJsonObject &event)
{
    return event.value(QLatin1String("data")).toObject();
}

bool xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(10000) && tool.exitCode() == 0;
}

QString number(int value)
{
    return QString::number(value);
}

} // namespace

// The real client against the stand-in service: the page starts a capture,
// the user drags a region and presses finish, and the picture is pasted
// into the page's notes where the caret was.
class TestScreenshotEndToEnd : public QObject
{
    Q_OBJECT

    static QJsonObject queueAction(const E2eSession &session, const QJsonObject &action)
    {
        session.resetEvents();
        session.post(QStringLiteral("/__test/queue-action"), QJsonDocument(action).toJson());
        return session.waitForEvent(QStringLiteral("actionDone"), 20000);
    }

    // The service and the client, on the X11 path also when the tests run
    // inside a Wayland desktop; true once the page has the client's objects.
    static bool startWithBridge(E2eSession &session)
    {
        if (!session.startService())
            return false;
        session.setClientVariable(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
        session.setClientVariable(QStringLiteral("WAYLAND_DISPLAY"), QString());
        if (!session.startClient())
            return false;
        return !session
                    .waitForEvent(
                        QStringLiteral("bridge"), 60000,
                        [](const QJsonObject &event) { return dataOf(event).value(QLatin1String("ready")).toBool(); })
                    .isEmpty();
    }

    // A region of the primary screen, in its own coordinates.
    static QRect selectionOnScreen()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        return QRect(screen.x() + screen.width() / 4, screen.y() + screen.height() / 4, 321, 123);
    }

    // Drags the selection with the pointer and presses the tool bar's finish button.
    static bool selectAndFinish(const QRect &selection)
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QPoint from = selection.topLeft();
        const QPoint to = from + QPoint(selection.width(), selection.height());
        const QPoint middle = (from + to) / 2;
        if (!xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), number(from.x()), number(from.y()),
                      QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                      QStringLiteral("--sync"), number(middle.x()), number(middle.y()), QStringLiteral("mousemove"),
                      QStringLiteral("--sync"), number(to.x()), number(to.y()), QStringLiteral("mouseup"),
                      QStringLiteral("1")}))
            return false;
        const QPoint bar =
            CaptureGeometry::toolBarPosition(selection.translated(-screen.topLeft()), ToolBarSize, screen.size()) +
            screen.topLeft();
        const QPoint finish = bar + FinishButtonMiddle;
        return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), number(finish.x()), number(finish.y()),
                        QStringLiteral("click"), QStringLiteral("1")});
    }

    static bool actionOk(const E2eSession &session, const QJsonObject &action)
    {
        return dataOf(queueAction(session, action)).value(QLatin1String("ok")).toBool();
    }

private slots:
    void captureIsPastedIntoThePage()
    {
        TestEnvironment profile;
        E2eSession session(profile.root());
        QVERIFY2(startWithBridge(session), "the page never got the client's objects");

        // The caret goes into the notes; the page's button starts the capture.
        QVERIFY(dataOf(queueAction(session, {{"action", "click"}, {"selector", "#paste-area"}}))
                    .value(QLatin1String("ok"))
                    .toBool());
        QVERIFY(dataOf(queueAction(session, {{"action", "click"}, {"selector", "#screenshot-button"}}))
                    .value(QLatin1String("ok"))
                    .toBool());
        QVERIFY(!session.waitForEvent(QStringLiteral("startScreenShot"), 5000).isEmpty());
        QVERIFY2(session.waitForWindowTitle(QLatin1String(CaptureTitle), 10000), "no capture window appeared");

        // A second start while the capture runs changes nothing.
        QVERIFY(dataOf(queueAction(session, {{"action", "click"}, {"selector", "#screenshot-button"}}))
                    .value(QLatin1String("ok"))
                    .toBool());
        QCOMPARE(session.clientWindowTitles().count(QLatin1String(CaptureTitle)), QGuiApplication::screens().size());

        const QRect selection = selectionOnScreen();
        const QPoint middle = selection.center();
        QVERIFY(selectAndFinish(selection));

        const QJsonObject pasted = session.waitForEvent(QStringLiteral("pastedImage"), 15000);
        QVERIFY2(!pasted.isEmpty(), "nothing was pasted into the page");
        const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
        QCOMPARE(dataOf(pasted).value(QLatin1String("width")).toInt(), int(selection.width() * int(ratio)));
        QCOMPARE(dataOf(pasted).value(QLatin1String("height")).toInt(), int(selection.height() * int(ratio)));
        QTRY_VERIFY_WITH_TIMEOUT(!session.clientWindowTitles().contains(QLatin1String(CaptureTitle)), 5000);

        // The next capture starts again; Escape ends it and pastes nothing.
        QVERIFY(dataOf(queueAction(session, {{"action", "click"}, {"selector", "#screenshot-button"}}))
                    .value(QLatin1String("ok"))
                    .toBool());
        QVERIFY2(session.waitForWindowTitle(QLatin1String(CaptureTitle), 10000), "the second capture did not start");
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), number(middle.x()), number(middle.y()),
                         QStringLiteral("key"), QStringLiteral("Escape")}));
        QTRY_VERIFY_WITH_TIMEOUT(!session.clientWindowTitles().contains(QLatin1String(CaptureTitle)), 5000);
        for (const QJsonValue &event : session.events())
            QVERIFY(event.toObject().value(QLatin1String("type")).toString() != QLatin1String("pastedImage"));
    }

    // The window has moved on to another site by the time the capture is
    // finished: that page gets nothing, the picture stays on the clipboard.
    void captureIsNotPastedIntoAnotherSite()
    {
        TestEnvironment profile;
        E2eSession session(profile.root());
        QVERIFY2(startWithBridge(session), "the page never got the client's objects");
        const QString otherSite = QStringLiteral("http://localhost:%1").arg(session.servicePort());

        QVERIFY(actionOk(session, {{"action", "click"}, {"selector", "#screenshot-button"}}));
        QVERIFY2(session.waitForWindowTitle(QLatin1String(CaptureTitle), 10000), "no capture window appeared");

        // Behind the capture, the same notes page of another origin takes
        // the window's place, with its caret in the notes.
        session.resetEvents();
        session.post(QStringLiteral("/__test/queue-action"),
                     QJsonDocument(QJsonObject{{"action", "windowOpen"},
                                               {"url", QString(otherSite + QLatin1String("/projects"))},
                                               {"name", "_self"}})
                         .toJson());
        QVERIFY(!session
                     .waitForEvent(QStringLiteral("load"), 60000,
                                   [&](const QJsonObject &event) {
                                       return dataOf(event)
                                           .value(QLatin1String("url"))
                                           .toString()
                                           .startsWith(otherSite + QLatin1String("/projects"));
                                   })
                     .isEmpty());
        QVERIFY(actionOk(session, {{"action", "click"}, {"selector", "#paste-area"}}));

        const QRect selection = selectionOnScreen();
        QApplication::clipboard()->clear();
        session.resetEvents();
        QVERIFY(selectAndFinish(selection));
        const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::clipboard()->image().size(), selection.size() * int(ratio), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!session.clientWindowTitles().contains(QLatin1String(CaptureTitle)), 5000);

        // The page answers an action queued after the capture ended; a paste
        // would have been recorded before that answer.
        session.post(QStringLiteral("/__test/queue-action"),
                     QJsonDocument(QJsonObject{{"action", "click"}, {"selector", "#paste-result"}}).toJson());
        QVERIFY(!session.waitForEvent(QStringLiteral("actionDone"), 20000).isEmpty());
        for (const QJsonValue &event : session.events())
            QVERIFY2(event.toObject().value(QLatin1String("type")).toString() != QLatin1String("pastedImage"),
                     "the capture was pasted into another site's page");
    }

    // The window manager closes (Alt+F4) or minimises a capture window: the
    // capture ends, every capture window goes, and the page can start the
    // next capture.
    void windowManagerEndsTheCapture()
    {
        TestEnvironment profile;
        E2eSession session(profile.root());
        QVERIFY(session.startService());
        session.setClientVariable(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
        session.setClientVariable(QStringLiteral("WAYLAND_DISPLAY"), QString());
        QVERIFY(session.startClient());
        QVERIFY2(!session
                      .waitForEvent(
                          QStringLiteral("bridge"), 60000,
                          [](const QJsonObject &event) { return dataOf(event).value(QLatin1String("ready")).toBool(); })
                      .isEmpty(),
                 "the page never got the client's objects");

        const QList<std::pair<const char *, std::function<bool(unsigned long)>>> endings = {
            {"closed", XWindows::requestClose},
            {"minimised", XWindows::markMinimised},
        };
        for (const auto &[name, end] : endings) {
            QVERIFY(dataOf(queueAction(session, {{"action", "click"}, {"selector", "#screenshot-button"}}))
                        .value(QLatin1String("ok"))
                        .toBool());
            QVERIFY2(session.waitForWindowTitle(QLatin1String(CaptureTitle), 10000), name);
            unsigned long captureWindow = 0;
            for (const XWindows::Window &window : XWindows::visibleWindows(session.client()->processId()))
                if (window.title == QLatin1String(CaptureTitle))
                    captureWindow = window.id;
            QVERIFY(captureWindow);
            QVERIFY(end(captureWindow));
            QTRY_VERIFY2_WITH_TIMEOUT(!session.clientWindowTitles().contains(QLatin1String(CaptureTitle)), name, 5000);
        }

        // And the next capture starts: the capture no longer counts as running.
        QVERIFY(dataOf(queueAction(session, {{"action", "click"}, {"selector", "#screenshot-button"}}))
                    .value(QLatin1String("ok"))
                    .toBool());
        QVERIFY2(session.waitForWindowTitle(QLatin1String(CaptureTitle), 10000), "no capture after the last one ended");
        const QPoint middle = QGuiApplication::primaryScreen()->geometry().center();
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), number(middle.x()), number(middle.y()),
                         QStringLiteral("key"), QStringLiteral("Escape")}));
        QTRY_VERIFY_WITH_TIMEOUT(!session.clientWindowTitles().contains(QLatin1String(CaptureTitle)), 5000);
    }
};

KH_TEST_MAIN(TestScreenshotEndToEnd)
#include "tst_screenshot_e2e.moc"
