#include "e2esession.h"
#include "settings/settings.h"
#include "testenvironment.h"
#include "updatetestsupport.h"
#include "xwindows.h"

#include <QDir>
#include <QTemporaryDir>

namespace
{

constexpr int UpdateTimeoutMs = 60000;
constexpr char InstallerPath[] = "/content/windows/installers/kestrelhub1.14.run";

QJsonObject dataOf(const QJsonObject &event)
{
    return event.value(QLatin1String("data")).toObject();
}

bool isRequestFor(const QJsonObject &event, const QString &path)
{
    return dataOf(event).value(QLatin1String("path")).toString() == path;
}

// The install question, as the user sees it: the client's one small window
// titled with the application's name.
XWindows::Window installQuestion(const E2eSession &session)
{
    const QSize largestBox(900, 500);
    for (const XWindows::Window &window : XWindows::visibleWindows(session.clientProcessId())) {
        if (window.title == QLatin1String("Kestrelhub") && window.geometry.width() < largestBox.width() &&
            window.geometry.height() < largestBox.height())
            return window;
    }
    return {};
}

} // namespace

// The real client under the automatic update policy: a few seconds after
// start it reads the stand-in's feed, downloads the newer installer, checks
// its signature, asks, and on the user's "Ok" (the Return key, which the
// box's default button takes) starts it with "/silent".
class TestUpdateEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QByteArray(KH_UPDATE_TEST_SIGNING_KEY).isEmpty())
            QSKIP("This build trusts a maker's key, so the tests cannot sign installers");
    }

    void aSignedInstallerIsDownloadedAskedAboutAndStarted_data()
    {
        QTest::addColumn<QString>("signature");
        QTest::addColumn<bool>("runs");
        QTest::newRow("signed by the maker") << "good" << true;
        QTest::newRow("bad signature: nothing runs") << "bad" << false;
        QTest::newRow("an older installer offered as newer: nothing runs") << "other-version" << false;
    }
    void aSignedInstallerIsDownloadedAskedAboutAndStarted()
    {
        QFETCH(QString, signature);
        QFETCH(bool, runs);
        QTemporaryDir profile;
        E2eSession session(profile.path());
        QVERIFY(startSigningService(session));
        offerUpdate(session, {{"version", "1.14"}, {"signature", signature}});
        QVERIFY(session.startClient());

        const QString home = profile.path() + QLatin1String("/home");
        const QString runsLog = home + QLatin1String("/kestrelhub-installer-runs.log");
        const QString folder = home + QLatin1String("/Downloads/KHUpdate");
        const QString signaturePath = QLatin1String(InstallerPath) + QLatin1String(".sig");
        QVERIFY(!session
                     .waitForEvent(QStringLiteral("request"), UpdateTimeoutMs,
                                   [&](const QJsonObject &event) { return isRequestFor(event, signaturePath); })
                     .isEmpty());
        QVERIFY(!requestedPaths(session).filter(QStringLiteral("/content/windows/updates.json")).isEmpty());
        if (runs) {
            XWindows::Window question;
            QTRY_VERIFY_WITH_TIMEOUT((question = installQuestion(session)).id != 0, UpdateTimeoutMs);
            XWindows::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(question.id)});
            XWindows::xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Return")});
            QTRY_COMPARE_WITH_TIMEOUT(
                [&] {
                    QFile log(runsLog);
                    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
                }(),
                QByteArray("started\nargument /silent\n"), UpdateTimeoutMs);
            QVERIFY(QFile::exists(folder + QLatin1String("/kestrelhub1.14.run")));
        } else {
            // The rejected download is deleted; once it is gone nothing is left to start.
            QTRY_VERIFY_WITH_TIMEOUT(QDir(folder).exists() && QDir(folder).entryList(QDir::Files).isEmpty(),
                                     UpdateTimeoutMs);
            QVERIFY(!QFile::exists(runsLog));
        }
        QCOMPARE(session.client()->state(), QProcess::Running);
        session.stopClient();
        QCOMPARE(session.client()->exitStatus(), QProcess::NormalExit);
    }

    // The user says "Ok" and the installer cannot run: a box says why and
    // where the installer is.
    void anInstallerThatCannotStartIsReported()
    {
        QTemporaryDir profile;
        E2eSession session(profile.path());
        QVERIFY(startSigningService(session));
        offerUpdate(session, {{"version", "1.14"}, {"installer", "not-runnable"}});
        QVERIFY(session.startClient());
        XWindows::Window question;
        QTRY_VERIFY_WITH_TIMEOUT((question = installQuestion(session)).id != 0, UpdateTimeoutMs);
        XWindows::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(question.id)});
        XWindows::xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Return")});
        QVERIFY(session.waitForWindowTitle(QStringLiteral("Kestrelhub Update"), UpdateTimeoutMs));
        QVERIFY(QFile::exists(profile.path() + QLatin1String("/home/Downloads/KHUpdate/kestrelhub1.14.run")));
        session.stopClient();
    }

    // Under the notify policy the check only reads the appcast and offers
    // the newer version in the update window; nothing is downloaded.
    void theNotifyPolicyOffersTheUpdateWindow()
    {
        QTemporaryDir profile;
        E2eSession session(profile.path());
        QVERIFY(startSigningService(session));
        offerUpdate(session, {{"version", "1.14"}});
        session.setClientSetting(Keys::UpdatePolicy, 1);
        QVERIFY(session.startClient());
        QVERIFY(session.waitForWindowTitle(QStringLiteral("Kestrelhub-Software Update"), UpdateTimeoutMs));
        const QStringList paths = requestedPaths(session);
        QVERIFY(paths.contains(QStringLiteral("/content/windows/570.xml")));
        QVERIFY(paths.filter(QStringLiteral("/content/windows/installers/")).isEmpty());
        QVERIFY(paths.filter(QStringLiteral("updates.json")).isEmpty());
        session.stopClient();
        QCOMPARE(session.client()->exitStatus(), QProcess::NormalExit);
    }
};

KH_TEST_MAIN(TestUpdateEndToEnd)
#include "tst_update_e2e.moc"
