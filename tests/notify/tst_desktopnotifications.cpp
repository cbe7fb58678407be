#include "notify/desktopnotifications.h"
#include "privatebus.h"
#include "standinnotifications.h"
#include "testenvironment.h"

#include <QBuffer>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QSignalSpy>

using Message = DesktopNotifications::Message;

namespace
{

Message message(const QString &id, const QString &title, const QString &content = QString())
{
    return Message{id, QString(), title, content, QImage(), false};
}

} // namespace

// Messages through a stand-in for the desktop's notification service, on a
// bus of the test's own: what reaches the service, what its signals do, and
// how the client falls back to its own pop-ups when the service fails.
class TestDesktopNotifications : public QObject
{
    Q_OBJECT

private:
    PrivateBus m_bus;
    int m_connections = 0;

    QDBusConnection connection() { return m_bus.connect(QStringLiteral("c%1").arg(++m_connections)); }

private slots:
    void initTestCase() { QVERIFY2(m_bus.isRunning(), "dbus-daemon did not start"); }

    void defaultStyle_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("desktop");
        QTest::newRow("X11 and XWayland") << QStringLiteral("xcb") << false;
        QTest::newRow("native Wayland") << QStringLiteral("wayland") << true;
        QTest::newRow("Wayland with EGL") << QStringLiteral("wayland-egl") << true;
        QTest::newRow("no screen") << QStringLiteral("offscreen") << false;
    }
    void defaultStyle()
    {
        QFETCH(QString, platform);
        QFETCH(bool, desktop);
        QCOMPARE(DesktopNotifications::defaultStyle(platform) == DesktopNotifications::Style::Desktop, desktop);
    }

    void plainText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("markup");
        QTest::addColumn<QString>("expected");
        QTest::newRow("as it is") << QStringLiteral("New comment") << false << QStringLiteral("New comment");
        QTest::newRow("markup, service reads none") << QStringLiteral("<b>x</b> & <a href=\"http://e\">y</a>") << false
                                                    << QStringLiteral("<b>x</b> & <a href=\"http://e\">y</a>");
        QTest::newRow("markup, service reads it") << QStringLiteral("<b>x</b> & <img src=x>") << true
                                                  << QStringLiteral("&lt;b&gt;x&lt;/b&gt; &amp; &lt;img src=x&gt;");
        QTest::newRow("control characters")
            << QStringLiteral("a\x01\x1b[31mb\x7f\u202Ec\u0085d") << false << QStringLiteral("a[31mbcd");
        QTest::newRow("tabs and returns become spaces")
            << QStringLiteral("a\tb\r\nc") << false << QStringLiteral("a b \nc");
        QTest::newRow("blank around") << QStringLiteral("  \n hi \n") << false << QStringLiteral("hi");
    }
    void plainText()
    {
        QFETCH(QString, text);
        QFETCH(bool, markup);
        QFETCH(QString, expected);
        QCOMPARE(DesktopNotifications::plainText(text, 400, markup, true), expected);
    }

    // 100 KB of text is cut to the limit with an ellipsis, and a cut never
    // leaves half of a character that takes two code units.
    void longTextIsCut()
    {
        const QString huge(100 * 1024, QLatin1Char('x'));
        const QString cut = DesktopNotifications::plainText(huge, 400, false, true);
        QCOMPARE(cut.size(), 400);
        QVERIFY(cut.endsWith(QChar(0x2026)));

        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 code units
        QString text = QString(398, QLatin1Char('y'));
        text += emoji + emoji;
        const QString atPair = DesktopNotifications::plainText(text, 400, false, true);
        QVERIFY(!atPair.at(atPair.size() - 2).isHighSurrogate());
        QVERIFY(atPair.endsWith(QChar(0x2026)));
        QVERIFY(
            !DesktopNotifications::plainText(QStringLiteral("a\nb"), 400, false, false).contains(QLatin1Char('\n')));
    }

    // What the service receives: app name and icon, the message's title and
    // text as plain text, the "default" action, category and desktop entry,
    // and no sound of its own while our sound is off.
    void callCarriesTheMessage()
    {
        StandInNotifications service(connection());
        QVERIFY(service.start());
        DesktopNotifications notifications(connection());
        QVERIFY(notifications.isAvailable());
        QSignalSpy failed(&notifications, &DesktopNotifications::failed);

        QVERIFY(notifications.show(message(QStringLiteral("{\"id\":1}"), QStringLiteral("Alice:<b>Hi</b>\x07"))));
        QTRY_COMPARE(service.calls().size(), 1);
        const StandInNotifications::Call call = service.calls().first();
        QCOMPARE(call.appName, QStringLiteral("Kestrelhub"));
        QCOMPARE(call.appIcon, QStringLiteral("kestrelhub"));
        QCOMPARE(call.replacesId, 0u);
        QCOMPARE(call.summary, QStringLiteral("<b>Hi</b>"));
        QCOMPARE(call.body, QStringLiteral("The message from Alice"));
        QCOMPARE(call.actions.value(0), QStringLiteral("default"));
        QCOMPARE(call.actions.size(), 2);
        QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("kestrelhub"));
        QCOMPARE(call.hints.value(QStringLiteral("category")).toString(), QStringLiteral("im.received"));
        QCOMPARE(call.hints.value(QStringLiteral("suppress-sound")).toBool(), true);
        QVERIFY(!call.hints.contains(QStringLiteral("sound-name")));
        QVERIFY(!call.hints.contains(QStringLiteral("image-data")));
        QCOMPARE(call.expireTimeout, -1);
        QVERIFY(failed.isEmpty());
    }

    // The service's markup is not trusted: where it reads markup, the text
    // arrives escaped.
    void markupIsEscapedWhereTheServiceReadsIt()
    {
        StandInNotifications service(connection(), {QStringLiteral("body"), QStringLiteral("body-markup")});
        QVERIFY(service.start());
        DesktopNotifications notifications(connection());
        QVERIFY(notifications.show(
            message(QStringLiteral("m"), QStringLiteral("Bob"), QStringLiteral("<a href=\"file:///\">x</a>"))));
        QTRY_COMPARE(service.calls().size(), 1);
        QCOMPARE(service.calls().first().body, QStringLiteral("&lt;a href=&quot;file:///&quot;&gt;x&lt;/a&gt;"));
    }

    // One sound only: the service's where it plays them, ours otherwise,
    // and none of ours for a message the service refused (the pop-up that
    // shows it then plays its own).
    void soundFromOneSide_data()
    {
        QTest::addColumn<bool>("serviceSounds");
        QTest::addColumn<bool>("refused");
        QTest::newRow("service plays sounds") << true << false;
        QTest::newRow("service plays none") << false << false;
        QTest::newRow("service plays none, refuses") << false << true;
    }
    void soundFromOneSide()
    {
        QFETCH(bool, serviceSounds);
        QFETCH(bool, refused);
        StandInNotifications service(connection(), serviceSounds ? QStringList{QStringLiteral("sound")} : QStringList());
        QVERIFY(service.start());
        if (refused)
            service.setAnswer(StandInNotifications::Answer::WithError);
        DesktopNotifications notifications(connection());
        QSignalSpy ours(&notifications, &DesktopNotifications::soundWanted);
        QSignalSpy failed(&notifications, &DesktopNotifications::failed);
        Message withSound = message(QStringLiteral("m"), QStringLiteral("t"), QStringLiteral("c"));
        withSound.sound = true;
        if (refused)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("did not take a message")));
        QVERIFY(notifications.show(withSound));
        QTRY_COMPARE(service.calls().size(), 1);
        const QVariantMap hints = service.calls().first().hints;
        QCOMPARE(hints.contains(QStringLiteral("sound-name")), serviceSounds);
        QCOMPARE(hints.value(QStringLiteral("suppress-sound")).toBool(), !serviceSounds);
        if (refused) {
            QTRY_COMPARE(failed.size(), 1);
            QCOMPARE(ours.size(), 0);
        } else {
            QTRY_COMPARE(ours.size(), serviceSounds ? 0 : 1);
        }
    }

    void avatarGoesAsImageData()
    {
        QImage picture(200, 100, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        const QString icon = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
        QCOMPARE(DesktopNotifications::avatarOf(icon).size(), QSize(200, 100));
        QVERIFY(DesktopNotifications::avatarOf(QStringLiteral("file:///etc/passwd")).isNull());
        QVERIFY(DesktopNotifications::avatarOf(QStringLiteral("data:text/html;base64,PGI+")).isNull());

        StandInNotifications service(connection());
        QVERIFY(service.start());
        DesktopNotifications notifications(connection());
        Message withAvatar = message(QStringLiteral("m"), QStringLiteral("t"), QStringLiteral("c"));
        withAvatar.avatar = DesktopNotifications::avatarOf(icon);
        QVERIFY(notifications.show(withAvatar));
        QTRY_COMPARE(service.calls().size(), 1);
        const QDBusArgument image =
            qvariant_cast<QDBusArgument>(service.calls().first().hints.value(QStringLiteral("image-data")));
        int width = 0, height = 0, stride = 0, bits = 0, channels = 0;
        bool alpha = false;
        QByteArray data;
        image.beginStructure();
        image >> width >> height >> stride >> alpha >> bits >> channels >> data;
        image.endStructure();
        // Scaled down to what a notification shows, the bytes matching the shape.
        QCOMPARE(QSize(width, height), QSize(96, 48));
        QVERIFY(alpha);
        QCOMPARE(channels, 4);
        QCOMPARE(data.size(), stride * height);
    }

    // A burst leaves one notification: each replaces the one before.
    void burstLeavesOne()
    {
        StandInNotifications service(connection());
        QVERIFY(service.start());
        DesktopNotifications notifications(connection());
        // All at once, before any answer has come back.
        for (int i = 0; i < 3; ++i)
            QVERIFY(notifications.show(message(QString::number(i), QStringLiteral("t"), QStringLiteral("c"))));
        QTRY_COMPARE(service.calls().size(), 3);
        const QList<StandInNotifications::Call> calls = service.calls();
        QCOMPARE(calls.at(0).replacesId, 0u);
        QCOMPARE(calls.at(1).replacesId, calls.at(0).id);
        QCOMPARE(calls.at(2).replacesId, calls.at(1).id);
    }

    // A click on the notification opens its message. The same signal from
    // any other bus name, sent to all or straight to the client, does
    // nothing; neither does another action or another notification's id.
    void onlyTheServiceOpensMessages()
    {
        StandInNotifications service(connection());
        QVERIFY(service.start());
        QDBusConnection client = connection();
        DesktopNotifications notifications(client);
        QSignalSpy activated(&notifications, &DesktopNotifications::activated);
        QVERIFY(notifications.show(message(QStringLiteral("{\"id\":\"m1\"}"), QStringLiteral("t"))));
        QTRY_COMPARE(service.calls().size(), 1);
        const uint id = service.calls().first().id;

        QDBusConnection forger = connection();
        const QVariantList click{id, QStringLiteral("default")};
        QVERIFY(forger.send(notificationSignal(QStringLiteral("ActionInvoked"), click)));
        QVERIFY(forger.send(notificationSignal(QStringLiteral("ActionInvoked"), click, client.baseService())));
        service.invokeAction(id, QStringLiteral("other"));
        service.invokeAction(id + 7, QStringLiteral("default"));
        // The bus has passed on all of the above once it answers the forger
        // and the service; what follows is the real click.
        QVERIFY(forger.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")));
        service.invokeAction(id, QStringLiteral("default"));
        QTRY_COMPARE(activated.size(), 1);
        QCOMPARE(activated.first().first().toString(), QStringLiteral("{\"id\":\"m1\"}"));
        // And nothing more arrives after it.
        QVERIFY(client.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")));
        QCoreApplication::processEvents();
        QCOMPARE(activated.size(), 1);
    }

    // No service, a service that goes away, errors and silence: the caller
    // learns at once or through failed(), with the whole message, and the
    // service is used again when it comes back.
    void fallsBackAndReturns()
    {
        QDBusConnection serviceBus = connection();
        StandInNotifications service(serviceBus);
        DesktopNotifications notifications(connection());
        QSignalSpy failed(&notifications, &DesktopNotifications::failed);
        QVERIFY(!notifications.isAvailable());
        QVERIFY(!notifications.show(message(QStringLiteral("a"), QStringLiteral("t"))));

        QVERIFY(service.start());
        QTRY_VERIFY(notifications.isAvailable());
        QVERIFY(notifications.show(message(QStringLiteral("b"), QStringLiteral("t"))));
        QTRY_COMPARE(service.calls().size(), 1);

        service.setAnswer(StandInNotifications::Answer::WithError);
        QVERIFY(notifications.show(message(QStringLiteral("c"), QStringLiteral("Title"), QStringLiteral("Body"))));
        QTRY_COMPARE(failed.size(), 1);
        const Message lost = failed.first().first().value<Message>();
        QCOMPARE(lost.id, QStringLiteral("c"));
        QCOMPARE(lost.title, QStringLiteral("Title"));
        QCOMPARE(lost.content, QStringLiteral("Body"));
        QVERIFY2(notifications.isAvailable(), "one error does not give the service up");

        service.setAnswer(StandInNotifications::Answer::Never);
        QVERIFY(notifications.show(message(QStringLiteral("d"), QStringLiteral("t"))));
        QTRY_VERIFY_WITH_TIMEOUT(failed.size() == 2, DesktopNotifications::CallTimeoutMs + 10000);
        QCOMPARE(failed.last().first().value<Message>().id, QStringLiteral("d"));
        QVERIFY2(!notifications.isAvailable(), "a service that does not answer is not waited for again");
        QVERIFY(!notifications.show(message(QStringLiteral("e"), QStringLiteral("t"))));

        // It restarts: back in use.
        service.stop();
        service.setAnswer(StandInNotifications::Answer::Normally);
        QVERIFY(service.start());
        QTRY_VERIFY(notifications.isAvailable());
        const int before = service.calls().size();
        QVERIFY(notifications.show(message(QStringLiteral("f"), QStringLiteral("t"))));
        QTRY_COMPARE(service.calls().size(), before + 1);
        QCOMPARE(service.calls().last().replacesId, 0u);

        // It goes away.
        service.stop();
        QTRY_VERIFY(!notifications.isAvailable());
        QVERIFY(!notifications.show(message(QStringLiteral("g"), QStringLiteral("t"))));
    }
};

KH_TEST_MAIN(TestDesktopNotifications)
#include "tst_desktopnotifications.moc"
