/*
 * Drives the notification path of a running main window against service pages served by a local
 * PageServer. It covers the rate limit on showNotification, pop-ups that slide into the screen
 * corner and close, the unread tray icon and what resets it, and do-not-disturb holding pop-ups
 * back. It also checks that message text reaches the pages as text. ClockedExtension replaces the
 * extension's time, so rate-limit cases can be set to the millisecond. prepareEnvironment points
 * the client at the port that initTestCase then serves on, and cleanup returns pop-ups, tray,
 * settings and full screen to their defaults after each test.
 */
#include "bridge/webscriptextension.h"
#include "notify/donotdisturb.h"
#include "notify/popup.h"
#include "notify/traybadge.h"
#include "pageserver.h"
#include "popupshot.h"
#include "settings/settings.h"
#include "shell/mainwindow.h"
#include "shell/webview.h"
#include "webtest.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QTimer>

#include <functional>

namespace
{

// Tray images for the unread and normal states, compared by pixels in showsIcon.
constexpr char UnreadIcon[] = ":/images/windowstrayicon/windowsBlue.png";
constexpr char NormalIcon[] = ":/images/windowstrayicon/windowsWhite.png";
// A well-formed message; tests also pass this whole text as the message id.
constexpr char Message[] = R"({"icon":"","title":"Alice:New comment","content":"","id":"c-1"})";

// The script extension of a service page, on a clock the test moves.
class ClockedExtension : public WebScriptExtension
{
public:
    using WebScriptExtension::WebScriptExtension;
    // Starts ten seconds ahead of the real clock, so the first call lies past the interval that
    // counts from the extension's creation; tests add offsets to this value.
    Clock::time_point now = Clock::now() + std::chrono::seconds(10);

protected:
    Clock::time_point currentTime() const override { return now; }
};

// Those shown, or also those closed that wait for the next notification.
QList<Popup *> allPopups(bool visibleOnly = false)
{
    QList<Popup *> popups;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Hidden pop-ups count unless visibleOnly is set, so a pop-up made ahead and waiting for
        // the next notification is included.
        if (auto *popup = qobject_cast<Popup *>(widget); popup && (popup->isVisible() || !visibleOnly))
            popups << popup;
    }
    return popups;
}

QList<Popup *> openPopups()
{
    return allPopups(true);
}

bool showsIcon(QSystemTrayIcon *tray, const char *file)
{
    // QIcon offers no content comparison, so both icons are drawn at 16 pixels and the images
    // compared.
    return tray->icon().pixmap(16).toImage() == QIcon(QLatin1String(file)).pixmap(16).toImage();
}

QByteArray avatarPng()
{
    // Eight by eight, so iconsShow can check naturalWidth == 8 to know this image loaded, not a
    // broken one.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QRect workArea()
{
    // availableGeometry leaves out taskbars and docks, so this is the area the pop-up's corner is
    // measured from.
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Waits until the pop-up's page shows a title and its click goes to the
// client. A pop-up made ahead shows an empty page until its message loads.
bool waitUntilClickable(Popup *popup)
{
    // All three must hold: the page script defined msgNotifation, the box's click handler is
    // bound, and the title has text.
    return WebTest::waitFor(popup->page(), QStringLiteral("typeof msgNotifation !== 'undefined' && "
                                                          "!!document.getElementById('ns-box').onclick && "
                                                          "document.querySelector('.ns-title').textContent !== ''"));
}

// Calls back after each frame the watched widget paints.
class PaintSpy : public QObject
{
public:
    PaintSpy(QWidget *widget, std::function<void()> onFrame) : m_onFrame(std::move(onFrame))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Deferred by a zero timer so the callback runs after the paint has finished, not in the
        // middle of it.
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, this, m_onFrame);
        // Passes the event on, so the widget still paints as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onFrame;
};

} // namespace

class TestNotifications : public QObject
{
    Q_OBJECT

private:
    PageServer m_service;
    // Takes activation away from the main window, so notifications arrive while the client is
    // inactive.
    QWidget m_otherWindow;

    MainWindow *window() { return khApp->mainWindow(); }
    QWebEnginePage *mainPage() { return window()->currentWebView()->page(); }
    QSystemTrayIcon *tray() { return window()->trayIcon(); }

    void activateOtherWindow()
    {
        m_otherWindow.show();
        m_otherWindow.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_otherWindow));
        QVERIFY(!window()->isActiveWindow());
    }

    void activateMainWindow()
    {
        window()->showNormal();
        window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window()));
    }

public:
    static void prepareEnvironment(TestEnvironment &environment)
    {
        // Runs before the client starts; the service URL names the same reserved port that
        // initTestCase then listens on.
        environment.setVariable("KESTRELHUB_SERVICE_URL", loopbackUrl(environment.reservePort("service")));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.start(TestEnvironment::reservedPort("service")));
        // ServicePage is what the main window loads; avatar.png serves the http row of iconsShow.
        m_service.setPage(QStringLiteral("/projects"), WebTest::ServicePage);
        m_service.setPage(QStringLiteral("/avatar.png"), avatarPng(), "image/png");
        khApp->initialize();
        window()->loadHomePage();
        // Notifications come through the page's script bridge, so nothing runs until it is ready.
        QVERIFY(WebTest::waitForBridge(mainPage()));
        m_otherWindow.resize(200, 100);
    }

    void cleanup()
    {
        // Only visible pop-ups are deleted; a hidden one made ahead is kept.
        for (Popup *popup : openPopups())
            delete popup;
        window()->resetTrayIcon();
        // The defaults every test starts from: notifications on, sound off, quiet off.
        writeSetting(Keys::IsNotification, true);
        writeSetting(Keys::IsNotificationSound, false);
        writeSetting(Keys::DoNotDisturbUntil, QString());
        if (window()->isFullScreen())
            window()->setFullScreenMode(false);
        // Clears the page's record of opened message ids, which the click test reads.
        WebTest::evaluate(mainPage(), QStringLiteral("window.got = [];"));
    }

    void rateLimit_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("offsetsMs");
        QTest::addColumn<int>("popups");
        const QString valid = QLatin1String(Message);
        // The rows mark the interval's bound: calls 1000 ms or 1499 ms apart leave one pop-up, and
        // calls 1500 ms apart leave two.
        QTest::newRow("1 s apart") << QStringList{valid, valid} << QList<int>{0, 1000} << 1;
        QTest::newRow("1.5 s apart") << QStringList{valid, valid} << QList<int>{0, 1500} << 2;
        QTest::newRow("just under 1.5 s") << QStringList{valid, valid} << QList<int>{0, 1499} << 1;
        // A text that is not a JSON object shows nothing but still starts the interval, so the
        // valid call after it is dropped.
        QTest::newRow("not json holds the next back") << QStringList{"not json", valid} << QList<int>{0, 1000} << 0;
        QTest::newRow("array holds the next back") << QStringList{"[1,2]", valid} << QList<int>{0, 1499} << 0;
        // 1500 ms after a malformed call, the next call passes.
        QTest::newRow("after malformed text") << QStringList{"{", valid} << QList<int>{0, 1500} << 1;
        // A title or content that is not a string still yields a pop-up.
        QTest::newRow("number fields") << QStringList{R"({"title":42,"content":true})"} << QList<int>{0} << 1;
    }
    void rateLimit()
    {
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, offsetsMs);
        QFETCH(int, popups);
        // Each row builds its own extension starting from its own now, so calls from one row do
        // not hold back the next row.
        ClockedExtension extension(mainPage());
        const auto start = extension.now;
        for (int i = 0; i < texts.size(); ++i) {
            // Offsets count from the same start, not from the previous call.
            extension.now = start + std::chrono::milliseconds(offsetsMs.at(i));
            extension.showNotification(texts.at(i));
        }
        QCOMPARE(openPopups().size(), popups);
    }

    void nothingWhileNotificationsAreOff()
    {
        writeSetting(Keys::IsNotification, false);
        activateOtherWindow();
        ClockedExtension extension(mainPage());
        extension.showNotification(QLatin1String(Message));
        QVERIFY(openPopups().isEmpty());
        // With notifications off, even the tray stays normal.
        QVERIFY(!trayShowsUnread);
    }

    void messageCount_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("reset");
        // Zero, empty, non-numeric and negative counts all reset the tray; only a positive count
        // keeps it unread.
        QTest::newRow("0") << "0" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("abc") << "abc" << true;
        QTest::newRow("negative") << "-1" << true;
        QTest::newRow("3") << "3" << false;
    }
    void messageCount()
    {
        QFETCH(QString, count);
        QFETCH(bool, reset);
        // Sets the unread state first, so each row shows whether its count resets it.
        showUnreadOnTray(window());
        WebScriptExtension(mainPage()).messageCount(count);
        QCOMPARE(trayShowsUnread, !reset);
        QVERIFY(showsIcon(tray(), reset ? NormalIcon : UnreadIcon));
    }

    void trayTurnsUnreadOnlyWhileInactive()
    {
        // The tray turns unread only while the main window is not active, so another window takes
        // activation first.
        activateOtherWindow();
        ClockedExtension extension(mainPage());
        extension.showNotification(QLatin1String(Message));
        QCOMPARE(openPopups().size(), 1);
        QVERIFY(trayShowsUnread);
        QVERIFY(showsIcon(tray(), UnreadIcon));
        // The pop-up does not take the focus.
        QVERIFY(m_otherWindow.isActiveWindow());

        // Clears the unread state, so the second half starts from normal.
        window()->resetTrayIcon();
        activateMainWindow();
        // Two seconds later, past the interval.
        extension.now += std::chrono::seconds(2);
        extension.showNotification(QLatin1String(Message));
        // Two, because the first pop-up is still showing.
        QCOMPARE(openPopups().size(), 2);
        QVERIFY(!trayShowsUnread);
        QVERIFY(showsIcon(tray(), NormalIcon));
    }

    // While do not disturb is on a message only turns the tray unread; once
    // it is over the next one pops up again.
    void doNotDisturbKeepsOnlyTheTray_data()
    {
        QTest::addColumn<QString>("way");
        for (const char *way : {"for 1 hour", "until tomorrow", "full screen"})
            QTest::newRow(way) << way;
    }
    void doNotDisturbKeepsOnlyTheTray()
    {
        QFETCH(QString, way);
        writeSetting(Keys::IsNotificationSound, true);
        // Quiet comes on in one of three ways: full screen of the main window, or a stored end
        // from either timed mode.
        if (way == QLatin1String("full screen"))
            window()->setFullScreenMode(true);
        else
            DoNotDisturb().set(way == QLatin1String("for 1 hour") ? DoNotDisturb::Mode::ForOneHour
                                                                  : DoNotDisturb::Mode::UntilTomorrow);
        activateOtherWindow();
        ClockedExtension extension(mainPage());
        extension.showNotification(QLatin1String(Message));
        // No pop-up is shown, but the tray still turns unread.
        QVERIFY(openPopups().isEmpty());
        QVERIFY(trayShowsUnread);
        QVERIFY(showsIcon(tray(), UnreadIcon));

        if (way == QLatin1String("full screen"))
            window()->setFullScreenMode(false);
        else
            DoNotDisturb().set(DoNotDisturb::Mode::Off);
        // Past the interval, so only quiet could still hold this message back.
        extension.now += std::chrono::seconds(2);
        extension.showNotification(QLatin1String(Message));
        QCOMPARE(openPopups().size(), 1);
    }

    void trayReturnsToNormal_data()
    {
        QTest::addColumn<QString>("way");
        for (const char *way : {"activation", "title change", "tray click", "tray menu", "unread count 0", "opened"})
            QTest::newRow(way) << way;
    }
    void trayReturnsToNormal()
    {
        QFETCH(QString, way);
        activateOtherWindow();
        showUnreadOnTray(window());
        QVERIFY(showsIcon(tray(), UnreadIcon));

        if (way == QLatin1String("activation"))
            activateMainWindow();
        else if (way == QLatin1String("title change"))
            WebTest::evaluate(mainPage(), QStringLiteral("document.title = 'Inbox ' + Date.now()"));
        else if (way == QLatin1String("tray click"))
            window()->iconActivated(QSystemTrayIcon::Trigger);
        else if (way == QLatin1String("tray menu"))
            window()->iconActivated(QSystemTrayIcon::Context);
        else if (way == QLatin1String("unread count 0"))
            WebScriptExtension(mainPage()).messageCount(QStringLiteral("0"));
        else
            khApp->gotoMessage(QStringLiteral("c-1"));

        // QTRY, because some of the ways, such as the title change made by script, reach the
        // client later.
        QTRY_VERIFY(!trayShowsUnread);
        QVERIFY(showsIcon(tray(), NormalIcon));
    }

    void iconsShow_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::newRow("http") << "@/avatar.png";
        QTest::newRow("data") << QString("data:image/png;base64," + QString::fromLatin1(avatarPng().toBase64()));
    }
    void iconsShow()
    {
        QFETCH(QString, icon);
        // '@' stands for the service's base URL, which is known only at run time.
        icon.replace(QLatin1Char('@'), m_service.baseUrl());
        // Built directly rather than through the extension, so no rate limit applies.
        auto *popup = new Popup;
        popup->showMessage(icon, QStringLiteral("Alice:New comment"), QString(), QLatin1String(Message));
        // complete together with a naturalWidth of 8 means the avatar loaded rather than failed.
        QVERIFY(WebTest::waitFor(popup->page(), QStringLiteral("document.images.length == 1 && "
                                                               "document.images[0].complete && "
                                                               "document.images[0].naturalWidth == 8")));
    }

    void popupSlidesIntoTheCornerAndCloses()
    {
        writeSetting(Keys::IsNotificationSound, true); // no sound device here: playing must not get in the way
        QPointer<Popup> popup = new Popup;
        popup->showMessage(QString(), QStringLiteral("Alice:New comment"), QString(), QLatin1String(Message));
        QCOMPARE(popup->size(), QSize(372, 82));
        // It appears at the slide's start, and QTRY then waits for it to reach the end.
        QCOMPARE(popup->geometry(), Popup::slideStart(workArea(), popup->size()));
        const QRect end = Popup::slideEnd(workArea(), popup->size());
        // QRect::right() is left plus width minus one, so 21 here leaves a 20-pixel gap to the
        // work area's edge.
        QCOMPARE(end.right(), workArea().right() - 21);
        QCOMPARE(end.bottom(), workArea().bottom() - 21);
        QTRY_COMPARE(popup->geometry(), end);

        QVERIFY(WebTest::waitFor(popup->page(), QStringLiteral("document.querySelector('.ns-title')")));
        // The title 'Alice:New comment' shows without the sender part before the colon, and the
        // empty content is filled in from the sender as 'The message from Alice'.
        QCOMPARE(WebTest::evaluate(popup->page(), QStringLiteral("document.querySelector('.ns-title').textContent"))
                     .toString(),
                 QStringLiteral("New comment"));
        QCOMPARE(WebTest::evaluate(popup->page(), QStringLiteral("document.querySelector('.ns-content').textContent"))
                     .toString(),
                 QStringLiteral("The message from Alice"));

        // One second before its lifetime ends it is still shown; within three seconds after that
        // it must be gone.
        QTest::qWait(Popup::LifeTimeMs - 1000);
        QVERIFY(popup && popup->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(popup.isNull() || !popup->isVisible(), 3000);
    }

    // Pop-ups do not stack: the newer one ends where the older one sits, and
    // once it has slid over it the older one closes. It comes back for a later
    // notification, and nothing of the message it showed reaches the screen.
    void newerPopupCoversTheOlderOneWhichComesBackClean()
    {
        // Starts with no pop-up made ahead, so the counts below hold.
        Popup::deleteAll();
        ClockedExtension extension(mainPage());
        extension.showNotification(QStringLiteral(R"({"title":"Alice:Older message"})"));
        QCOMPARE(openPopups().size(), 1);
        QPointer<Popup> older = openPopups().first();
        QVERIFY(waitUntilClickable(older));
        QTRY_COMPARE(older->geometry(), Popup::slideEnd(workArea(), older->size()));
        QTRY_VERIFY(popupShowsTitle(older));
        // Once one pop-up shows, another is made ahead and kept hidden.
        QTRY_COMPARE(allPopups().size(), 2); // the next one is made ready

        extension.now += std::chrono::seconds(2);
        extension.showNotification(QStringLiteral(R"({"title":"newer"})"));
        QCOMPARE(openPopups().size(), 2); // the older one shows until it is covered
        // Whichever of the two pop-ups is not the older one.
        QPointer<Popup> newer = openPopups().at(openPopups().at(0) == older ? 1 : 0);
        QTRY_VERIFY(!older->isVisible());
        QVERIFY(newer && newer->isVisible());
        // The newer pop-up ends in the same place as the older one, not stacked above it.
        QCOMPARE(newer->geometry(), Popup::slideEnd(workArea(), newer->size()));
        QVERIFY(waitUntilClickable(newer));
        QCOMPARE(WebTest::evaluate(newer->page(), QStringLiteral("document.querySelector('.ns-title').textContent"))
                     .toString(),
                 QStringLiteral("newer"));

        int frames = 0;
        int framesWithTitle = 0;
        // Counts the frames the older pop-up paints from here on, and how many of them show a
        // title.
        PaintSpy spy(older->focusProxy(), [&] {
            ++frames;
            if (older && popupShowsTitle(older))
                ++framesWithTitle;
        });
        extension.now += std::chrono::seconds(2);
        // The third notification brings the older pop-up back with an empty title, so any title
        // painted would be left over from its earlier message.
        extension.showNotification(QStringLiteral(R"({"title":""})"));
        QVERIFY(older && older->isVisible());
        QCOMPARE(allPopups().size(), 2);
        QVERIFY(WebTest::waitFor(older->page(), QStringLiteral("typeof msgNotifation !== 'undefined' && "
                                                               "document.querySelector('.ns-title') && "
                                                               "document.querySelector('.ns-title').textContent === ''")));
        // It must have painted at least once, and no painted frame may have shown a title.
        QTRY_VERIFY(frames > 0 && !popupShowsTitle(older));
        QCOMPARE(framesWithTitle, 0);
    }

    void clickOpensTheMessageInTheMinimizedWindow()
    {
        // The whole notification text is the id, quotes and line breaks included.
        const QString id =
            QStringLiteral("{\"title\":\"Bob:It's \\\"done\\\"\",\"content\":\"\",\"path\":\"C:\\\\x\"}\n") +
            QChar(0x2028) + QStringLiteral("');alert(1);//");
        // Minimized first, so the click must also restore the window.
        window()->showMinimized();
        QTRY_VERIFY(window()->windowState() & Qt::WindowMinimized);
        showUnreadOnTray(window());

        QPointer<Popup> popup = new Popup;
        popup->showMessage(QString(), QStringLiteral("Bob:It's done"), QString(), id);
        QVERIFY(waitUntilClickable(popup));
        QTRY_COMPARE(popup->geometry(), Popup::slideEnd(workArea(), popup->size()));
        // A point inside the 372 by 82 box.
        QTest::mouseClick(popup->focusProxy(), Qt::LeftButton, {}, QPoint(200, 40));

        QTRY_VERIFY(popup.isNull() || !popup->isVisible());
        QVERIFY(WebTest::waitFor(mainPage(), QStringLiteral("window.got.length == 1")));
        // The page must receive the id unchanged.
        QCOMPARE(WebTest::evaluate(mainPage(), QStringLiteral("window.got[0]")).toString(), id);
        QVERIFY(!(window()->windowState() & Qt::WindowMinimized));
        QVERIFY(window()->isVisible());
        // Opening the message also resets the tray.
        QVERIFY(!trayShowsUnread);
    }

    void hostileTextIsShownAsText()
    {
        const QString markup = QStringLiteral("<img src=x onerror=\"document.title='pwned'\">");
        QJsonObject message;
        // 1024 × 1024 = 1,048,576 'T' characters follow the markup, making the title very long.
        message.insert(QStringLiteral("title"), QString(markup + QString(1024 * 1024, QLatin1Char('T'))));
        message.insert(QStringLiteral("content"), QStringLiteral("<script>document.title='pwned'</script>"));
        message.insert(QStringLiteral("icon"), QStringLiteral("javascript:document.title='pwned'"));
        ClockedExtension extension(mainPage());
        extension.showNotification(QString::fromUtf8(QJsonDocument(message).toJson()));
        QCOMPARE(openPopups().size(), 1);
        Popup *popup = openPopups().first();

        QVERIFY(waitUntilClickable(popup));
        const QString title =
            WebTest::evaluate(popup->page(), QStringLiteral("document.querySelector('.ns-title').textContent"))
                .toString();
        // The markup arrives as plain text; whether the long tail is cut off is not checked.
        QVERIFY(title.startsWith(markup + QLatin1Char('T')));
        QCOMPARE(WebTest::evaluate(popup->page(), QStringLiteral("document.querySelector('.ns-content').textContent"))
                     .toString(),
                 QStringLiteral("<script>document.title='pwned'</script>"));
        // 1::2 means one image whose src attribute is empty, so the javascript: icon was not used,
        // and a script count of exactly two.
        QCOMPARE(WebTest::evaluate(popup->page(), QStringLiteral("document.images.length + ':' + "
                                                                 "document.images[0].getAttribute('src') + ':' + "
                                                                 "document.scripts.length"))
                     .toString(),
                 QStringLiteral("1::2"));
        // None of the three texts ran as script.
        QVERIFY(WebTest::evaluate(popup->page(), QStringLiteral("document.title")).toString() !=
                QLatin1String("pwned"));
    }

    void manyCallsFromThePageShowOnePopup()
    {
        // Waits past the interval, so calls from earlier tests on this page do not hold this one
        // back.
        QTest::qWait(WebScriptExtension::NotificationIntervalMs + 100);
        // One hundred calls made within a single script run.
        WebTest::evaluate(mainPage(),
                          QStringLiteral("for (var i = 0; i < 100; i++) "
                                         "WebExtensionWin10.showNotification('{\"title\":\"n' + i + '\"}');"));
        QTRY_COMPARE(openPopups().size(), 1);
        QTest::qWait(500);
        // Half a second later there is still only one pop-up.
        QCOMPARE(openPopups().size(), 1);
        Popup *popup = openPopups().first();
        // The pop-up shows the first call, 'n0'; the other calls fell within the interval.
        QVERIFY(
            WebTest::waitFor(popup->page(), QStringLiteral("document.querySelector('.ns-title') && "
                                                           "document.querySelector('.ns-title').textContent == 'n0'")));
    }
};

KH_WEBAPP_MAIN(TestNotifications, false)
#include "tst_notifications.moc"
