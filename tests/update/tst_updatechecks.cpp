/*
 * Checks which update path the application object takes under each update policy, both for the
 * automatic check reached by invoking "checkUpdate" by name and for the user's checkVersion. One
 * E2eSession lives for the whole run: initTestCase starts its signing service on the port that
 * prepareEnvironment reserved and offers version 1.13, and init clears recorded requests, shown
 * boxes and the software update settings before each case. Answers are queued on MessageBox before
 * a call that may show a box, and the shown texts are read back afterwards. The private
 * downloadAndKeep helper briefly offers 1.14 so that a signed installer is waiting on disk, then
 * offers 1.13 again.
 */
#include "app/messagebox.h"
#include "app/webapplication.h"
#include "settings/settings.h"
#include "testenvironment.h"
#include "update/appcastupdater.h"
#include "update/downloader.h"
#include "update/feedupdater.h"
#include "update/updater.h"
#include "updatetestsupport.h"

#include <QSignalSpy>

namespace
{

// Bounds every QTRY wait and signal-spy wait on the local service.
constexpr int NetworkTimeoutMs = 15000;
// Compared whole against the shown box list, so its leading separator must match exactly.
constexpr char PrivateDeploymentText[] = "|Private deployment doesn't support to check update.";

} // namespace

// Which updater the application object runs, by policy: the automatic check
// a few seconds after start, and the user's "Check Version". The user-check
// flag of the appcast updater is sticky, so the cases run in this order.
class TestUpdateChecks : public QObject
{
    Q_OBJECT

public:
    // The session is built over the system temporary folder rather than a QTemporaryDir, and it is
    // shared by every case.
    TestUpdateChecks() : m_session(QDir::tempPath()) {}

    // Points KESTRELHUB_CONTENT_URL at /content on a reserved loopback port, the same port
    // initTestCase later starts the signing service on, so the feed and appcast addresses lead to
    // that service.
    static void prepareEnvironment(TestEnvironment &environment)
    {
        const int port = environment.reservePort("service");
        environment.setVariable("KESTRELHUB_CONTENT_URL", loopbackUrl(port) + QLatin1String("/content"));
    }

private slots:
    void initTestCase()
    {
        if (QByteArray(KH_UPDATE_TEST_SIGNING_KEY).isEmpty())
            QSKIP("This build trusts a maker's key, so the tests cannot sign installers");
        // Offering 1.13, the version the client reports in the box checked at the end of this
        // class, leaves the appcast with nothing newer.
        QVERIFY(startSigningService(m_session, TestEnvironment::reservedPort("service")));
        offerUpdate(m_session, {{"version", "1.13"}});
    }

    void init()
    {
        // Each case then sees only its own requests in requestedPaths and only its own boxes;
        // dropping the SoftwareUpdate group forgets policy and recorded installers from earlier
        // cases, and private deployment is switched off again after aPrivateDeploymentNeverChecks
        // turns it on.
        m_session.resetEvents();
        MessageBox::clearShownBoxes();
        removeSettingGroup(QLatin1String(SettingGroups::SoftwareUpdate));
        writeSetting(Keys::IsEnablePrivateDeployment, false);
    }

    void aPrivateDeploymentNeverChecks_data()
    {
        QTest::addColumn<int>("policy");
        QTest::newRow("automatic") << int(UpdatePolicyValue::Automatic);
        QTest::newRow("notify") << int(UpdatePolicyValue::Notify);
    }
    void aPrivateDeploymentNeverChecks()
    {
        QFETCH(int, policy);
        writeSetting(Keys::IsEnablePrivateDeployment, true);
        writeSetting(Keys::UpdatePolicy, policy);
        // invokeMethod returns false when no invokable "checkUpdate" exists, so the QVERIFY also
        // catches a renamed slot.
        QVERIFY(QMetaObject::invokeMethod(khApp, "checkUpdate"));
        // checkVersion shows exactly one box under private deployment; the queued Ok answers it.
        MessageBox::queueAnswer(QMessageBox::Ok);
        khApp->checkVersion();
        QCOMPARE(MessageBox::shownBoxes(), QStringList{QLatin1String(PrivateDeploymentText)});
        // Neither path reached the appcast updater: it has no address, no user-check flag, and the
        // service saw no request.
        QVERIFY(AppcastUpdater::Instance()->feedURL().isEmpty());
        QVERIFY(!AppcastUpdater::Instance()->isUserCheck());
        QVERIFY(requestedPaths(m_session).isEmpty());
    }

    void policyNeverDoesNothingEvenByHand()
    {
        writeSetting(Keys::UpdatePolicy, int(UpdatePolicyValue::Never));
        QVERIFY(QMetaObject::invokeMethod(khApp, "checkUpdate"));
        khApp->checkVersion();
        // Under Never, neither entry point shows a box or marks a user check.
        QVERIFY(MessageBox::shownBoxes().isEmpty());
        QVERIFY(!AppcastUpdater::Instance()->isUserCheck());
        // The appcast's address is known all the same.
        QCOMPARE(AppcastUpdater::Instance()->feedURL().path(), QStringLiteral("/content/windows/570.xml"));
    }

    void theAutomaticCheckByPolicy_data()
    {
        QTest::addColumn<int>("policy");
        QTest::addColumn<QString>("reads");
        QTest::newRow("notify: the appcast, silently") << int(UpdatePolicyValue::Notify) << "/content/windows/570.xml";
        QTest::newRow("automatic: the feed") << int(UpdatePolicyValue::Automatic) << "/content/windows/updates.json";
    }
    void theAutomaticCheckByPolicy()
    {
        QFETCH(int, policy);
        QFETCH(QString, reads);
        writeSetting(Keys::UpdatePolicy, policy);
        QVERIFY(QMetaObject::invokeMethod(khApp, "checkUpdate"));
        // The request list must equal the single expected path: notify reads only the appcast,
        // automatic only the feed.
        QTRY_COMPARE_WITH_TIMEOUT(requestedPaths(m_session), QStringList{reads}, NetworkTimeoutMs);
        QVERIFY(MessageBox::shownBoxes().isEmpty());
    }

    void aWaitingInstallerRunsAtTheNextStartWithoutAQuestion()
    {
        writeSetting(Keys::UpdatePolicy, int(UpdatePolicyValue::Automatic));
        // Leaves a signed 1.14 installer on disk; the boxes and the runs log from that download
        // are cleared so the next assertions see only this check.
        QVERIFY(!downloadAndKeep().isEmpty());
        MessageBox::clearShownBoxes();
        QFile::remove(installerRunsLog());
        QVERIFY(QMetaObject::invokeMethod(khApp, "checkUpdate"));
        // The waiting installer is started with /silent and no question is asked, as the empty box
        // list confirms.
        QTRY_COMPARE_WITH_TIMEOUT(installerRuns(), QByteArray("started\nargument /silent\n"), NetworkTimeoutMs);
        QVERIFY(MessageBox::shownBoxes().isEmpty());
    }

    void checkVersionAsksAboutAWaitingInstaller()
    {
        writeSetting(Keys::UpdatePolicy, int(UpdatePolicyValue::Automatic));
        const QString installer = downloadAndKeep();
        MessageBox::clearShownBoxes();
        // Cancel declines the install question, so the installer stays and the appcast is never
        // read, leaving the user-check flag off.
        MessageBox::queueAnswer(QMessageBox::Cancel);
        khApp->checkVersion();
        QCOMPARE(MessageBox::shownBoxes().size(), 1);
        QVERIFY(MessageBox::shownBoxes().first().contains(QLatin1String("Whether to install the update?")));
        QVERIFY(QFile::exists(installer));
        QVERIFY(!AppcastUpdater::Instance()->isUserCheck());
    }

    void checkVersionWithoutAnInstallerReadsTheAppcast_data()
    {
        QTest::addColumn<int>("policy");
        QTest::newRow("automatic") << int(UpdatePolicyValue::Automatic);
        QTest::newRow("notify") << int(UpdatePolicyValue::Notify);
    }
    void checkVersionWithoutAnInstallerReadsTheAppcast()
    {
        QFETCH(int, policy);
        writeSetting(Keys::UpdatePolicy, policy);
        // With no download folder there is no waiting installer, so checkVersion falls through to
        // reading the appcast.
        QDir(Downloader::downloadFolder()).removeRecursively();
        MessageBox::queueAnswer(QMessageBox::Ok);
        khApp->checkVersion();
        QTRY_COMPARE_WITH_TIMEOUT(MessageBox::shownBoxes().size(), 1, NetworkTimeoutMs);
        QCOMPARE(MessageBox::shownBoxes().first(), QStringLiteral("|Now version is 1.13|No updates were found."));
        // The flag set here stays set, which is why this case comes last.
        QVERIFY(AppcastUpdater::Instance()->isUserCheck());
    }

private:
    // A signed 1.14 installer, downloaded and kept for the next start.
    QString downloadAndKeep()
    {
        // Offering 1.14 makes the feed newer than the running 1.13; the queued Cancel declines the
        // install question that follows the download, so the file is kept.
        offerUpdate(m_session, {{"version", "1.14"}});
        MessageBox::queueAnswer(QMessageBox::Cancel);
        Updater updater;
        updater.setUrl(m_session.serviceUrl() + QLatin1String("/content/windows/updates.json"));
        QSignalSpy downloaded(&updater, &Updater::downloadFinished);
        updater.checkForUpdates();
        // Waits for downloadFinished; the second signal argument is the installer path, and an
        // empty string comes back on timeout.
        const bool ok = downloaded.wait(NetworkTimeoutMs);
        // 1.13 is offered again whether or not the download finished, so later cases find nothing
        // newer.
        offerUpdate(m_session, {{"version", "1.13"}});
        return ok ? downloaded.first().at(1).toString() : QString();
    }

    E2eSession m_session;
};

KH_WEBAPP_MAIN(TestUpdateChecks, false)
#include "tst_updatechecks.moc"
