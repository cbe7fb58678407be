/*
 * Runs the JSON-feed updater against a local signing service. Each test sets the feed, installer
 * and signature variants with offerUpdate, creates its own Updater or Downloader, and waits on its
 * signals. init removes the download folder, the installer run log, the software update settings
 * and the message box log, and resets the service's event record, so each test starts with nothing
 * downloaded and no counters. Install questions are answered ahead of time with
 * MessageBox::queueAnswer, and whether an installer ran is read from installerRuns().
 */
#include "app/messagebox.h"
#include "settings/settings.h"
#include "testenvironment.h"
#include "update/downloader.h"
#include "update/feedupdater.h"
#include "update/updater.h"
#include "updatetestsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace
{

// Upper bound for each network wait; QSignalSpy::wait returns as soon as the signal arrives.
constexpr int NetworkTimeoutMs = 15000;
// Short, so that a stalled download gives up within the test.
constexpr int StallTimeoutMs = 1500;
// Name the 1.14 installer is saved under; its signature sits next to it with .sig appended.
constexpr char Installer114[] = "kestrelhub1.14.run";

// Names of plain files only, in QDir's default name order, so the expected lists compare directly.
QStringList installerFolderFiles()
{
    return QDir(Downloader::downloadFolder()).entryList(QDir::Files);
}

} // namespace

// The JSON-feed updater against the stand-in service: what a feed leads to,
// the quiet download with its signature check, the install question and the
// limits on what the network may do.
class TestFeedUpdater : public QObject
{
    Q_OBJECT

public:
    TestFeedUpdater() : m_session(QDir::tempPath()) {}

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Kestrelhub"));
        QCoreApplication::setOrganizationName(QStringLiteral("Kestrelhub"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.13"));
        // Every test needs installers signed with the build's test key, so without one configured
        // the whole class is skipped instead of failing.
        if (QByteArray(KH_UPDATE_TEST_SIGNING_KEY).isEmpty())
            QSKIP("This build trusts a maker's key, so the tests cannot sign installers");
        QVERIFY(startSigningService(m_session));
        m_feedUrl = m_session.serviceUrl() + QLatin1String("/content/windows/updates.json");
    }

    void init()
    {
        // Forgets earlier requests, so requestedPaths reports only this test's.
        m_session.resetEvents();
        // Removing the folder also removes any installer and signature a previous test left ready.
        QDir(Downloader::downloadFolder()).removeRecursively();
        QFile::remove(installerRunsLog());
        // Drops what earlier tests stored in this group, including the per-version download
        // counter that atMostFiveDownloadsPerVersion reads.
        removeSettingGroup(QLatin1String(SettingGroups::SoftwareUpdate));
        MessageBox::clearShownBoxes();
    }

    void whatTheFeedLeadsTo_data()
    {
        // Columns: the offered version, the page address in the feed, and whether the downloader
        // is on. Then what the browser must be sent (empty for nothing, "installer" for the
        // updater's download address) and whether the installer is downloaded.
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("openUrl");
        QTest::addColumn<bool>("downloaderEnabled");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("downloads");
        QTest::newRow("same version: nothing") << "1.13"
                                               << "" << true << "" << false;
        QTest::newRow("older version: nothing") << "1.12.9"
                                                << "" << true << "" << false;
        QTest::newRow("newer, with a page: the page")
            << "1.14"
            << "https://www.example.com/new" << true << "https://www.example.com/new" << false;
        QTest::newRow("newer, a page that is no web page: nothing") << "1.14"
                                                                    << "file:///etc/passwd" << true << "" << false;
        QTest::newRow("newer, no downloader: the browser") << "1.14"
                                                           << "" << false << "installer" << false;
        QTest::newRow("newer: the downloader") << "1.14"
                                               << "" << true << "" << true;
    }
    void whatTheFeedLeadsTo()
    {
        QFETCH(QString, version);
        QFETCH(QString, openUrl);
        QFETCH(bool, downloaderEnabled);
        QFETCH(QString, opened);
        QFETCH(bool, downloads);
        offerUpdate(m_session, {{"version", version}, {"openUrl", openUrl}});
        OpenedUrls browser;
        // Only the download row reaches the install question; Cancel keeps the installer without
        // running it.
        if (downloads)
            MessageBox::queueAnswer(QMessageBox::Cancel);
        Updater updater;
        updater.setUrl(m_feedUrl);
        updater.setDownloaderEnabled(downloaderEnabled);
        QSignalSpy checked(&updater, &Updater::checkingFinished);
        QSignalSpy downloaded(&updater, &Updater::downloadFinished);
        updater.checkForUpdates();
        // checkingFinished can arrive while the download is still running, so the download is
        // waited for separately below.
        QVERIFY(checked.wait(NetworkTimeoutMs));
        QCOMPARE(updater.latestVersion(), version);
        if (downloads) {
            // The download can finish before checked.wait returns, so a signal already counted is
            // accepted first.
            QVERIFY(downloaded.count() || downloaded.wait(NetworkTimeoutMs));
            // Exactly the installer and its signature: no partial file and nothing extra.
            QCOMPARE(installerFolderFiles(),
                     QStringList({QLatin1String(Installer114), QLatin1String(Installer114) + ".sig"}));
            // The stored name and size describe the file on disk. readyInstallerPath relies on
            // them at a later start, as aTamperedInstallerIsDeletedAtTheNextStart shows by
            // rewriting the size.
            QCOMPARE(readSetting(Keys::LastVersionFileName).toString(), QLatin1String(Installer114));
            QCOMPARE(readSetting(Keys::LastVersionSize).toLongLong(),
                     QFileInfo(Downloader::downloadFolder() + Installer114).size());
        } else {
            QVERIFY(MessageBox::shownBoxes().isEmpty());
            QVERIFY(installerFolderFiles().isEmpty());
            // No request for anything under installers reached the service, so nothing was even
            // fetched.
            QVERIFY(!requestedPaths(m_session).join(QLatin1Char(' ')).contains(QLatin1String("installers")));
        }
        // The "installer" marker resolves to the updater's own download address, which is only
        // known after the check.
        const QString expected = opened == QLatin1String("installer") ? updater.downloadUrl() : opened;
        QCOMPARE(browser.urls, expected.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(expected)});
    }

    void theInstallQuestion_data()
    {
        // Columns: the answer to the install question and the run log expected from it.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("runs");
        QTest::newRow("OK: the installer runs with /silent")
            << int(QMessageBox::Ok) << QByteArray("started\nargument /silent\n");
        QTest::newRow("later: it waits for the next start") << int(QMessageBox::Cancel) << QByteArray();
    }
    void theInstallQuestion()
    {
        QFETCH(int, answer);
        QFETCH(QByteArray, runs);
        offerUpdate(m_session, {{"version", "1.14"}});
        MessageBox::queueAnswer(QMessageBox::StandardButton(answer));
        Updater updater;
        updater.setUrl(m_feedUrl);
        QSignalSpy downloaded(&updater, &Updater::downloadFinished);
        updater.checkForUpdates();
        QVERIFY(downloaded.wait(NetworkTimeoutMs));
        QCOMPARE(MessageBox::shownBoxes().size(), 1);
        // The one box shown is the install question.
        QVERIFY(MessageBox::shownBoxes().first().contains(QLatin1String("Whether to install the update?")));
        if (runs.isEmpty()) {
            // Nothing started; the next start finds the installer ready.
            const QString ready = FeedUpdater::instance()->readyInstallerPath();
            // The ready installer is the file in the download folder, and installSilently then
            // runs it, so both rows end with the same run log.
            QCOMPARE(ready, Downloader::downloadFolder() + Installer114);
            FeedUpdater::instance()->installSilently(ready);
            runs = "started\nargument /silent\n";
        }
        // The run log may appear only after the process has started, so it is polled for up to
        // NetworkTimeoutMs.
        QTRY_COMPARE_WITH_TIMEOUT(installerRuns(), runs, NetworkTimeoutMs);
        // Runnable by its owner alone.
        QCOMPARE(QFileInfo(Downloader::downloadFolder() + Installer114).permissions() &
                     (QFile::ExeGroup | QFile::ExeOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
    }

    void askAndInstallAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("runs");
        QTest::newRow("OK") << int(QMessageBox::Ok) << true;
        QTest::newRow("Update for next time") << int(QMessageBox::Cancel) << false;
    }
    // Starts from a kept installer: Ok runs it with /silent, while Cancel leaves it as the ready
    // installer for the next start.
    void askAndInstallAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, runs);
        const QString installer = downloadAndKeep();
        MessageBox::queueAnswer(QMessageBox::StandardButton(answer));
        FeedUpdater::instance()->askAndInstall(installer);
        if (runs)
            QTRY_COMPARE_WITH_TIMEOUT(installerRuns(), QByteArray("started\nargument /silent\n"), NetworkTimeoutMs);
        else
            QCOMPARE(FeedUpdater::instance()->readyInstallerPath(), installer);
    }

    // "Ok", and the signed installer cannot run: the user is told why and
    // where it is.
    void anInstallerThatDoesNotStartIsReported()
    {
        // The not-runnable variant is a correctly signed file whose start fails with ENOEXEC, so
        // only the run itself goes wrong.
        offerUpdate(m_session, {{"version", "1.14"}, {"installer", "not-runnable"}});
        MessageBox::queueAnswer(QMessageBox::Ok); // install now
        MessageBox::queueAnswer(QMessageBox::Ok); // the report
        Updater updater;
        updater.setUrl(m_feedUrl);
        QSignalSpy downloaded(&updater, &Updater::downloadFinished);
        updater.checkForUpdates();
        QVERIFY(downloaded.wait(NetworkTimeoutMs));
        const QString installer = Downloader::downloadFolder() + Installer114;
        // Two boxes: the question, then the report. The report names the system error text for
        // ENOEXEC and the installer's native path, and the file is kept so the user can find it.
        QCOMPARE(MessageBox::shownBoxes().size(), 2);
        const QString report = MessageBox::shownBoxes().last();
        QVERIFY2(report.contains(QString::fromLocal8Bit(std::strerror(ENOEXEC))), qPrintable(report));
        QVERIFY2(report.contains(QDir::toNativeSeparators(installer)), qPrintable(report));
        QVERIFY(QFile::exists(installer));

        // The same when the user starts it later from the ready installer.
        MessageBox::clearShownBoxes();
        MessageBox::queueAnswer(QMessageBox::Ok);
        MessageBox::queueAnswer(QMessageBox::Ok);
        // Uses both queued answers again, in the same order: question first, then report.
        FeedUpdater::instance()->askAndInstall(installer);
        QCOMPARE(MessageBox::shownBoxes().size(), 2);
        QVERIFY(MessageBox::shownBoxes().last().contains(QDir::toNativeSeparators(installer)));
    }

    void installersWaitInAFolderClosedToOthers()
    {
        // Left open by an older version.
        QVERIFY(QDir().mkpath(Downloader::downloadFolder()));
        // In Qt's flags, 0x7755 leaves group and others able to read and enter the folder, as an
        // earlier run might have left it.
        QVERIFY(QFile::setPermissions(Downloader::downloadFolder(), QFile::Permissions(0x7755)));
        QVERIFY(!downloadAndKeep().isEmpty());
        // Downloader::downloadFolder() ends with a separator, as the path joins elsewhere show, so
        // appending '.' makes QFileInfo describe the folder itself.
        const QFileInfo folder(Downloader::downloadFolder() + QLatin1Char('.'));
        // 0x0077 covers every group and other bit; after the download none is left, and the folder
        // belongs to the effective user.
        QCOMPARE(folder.permissions() & 0x0077, QFile::Permissions());
        QCOMPARE(folder.ownerId(), uint(::geteuid()));
    }

    void untrustedInstallersNeverRun_data()
    {
        // Each row spoils one thing: the signature, the installer's bytes, its size or its
        // delivery. Every row must end in downloadFailed.
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QString>("installer");
        QTest::newRow("bad signature") << "bad"
                                       << "normal";
        QTest::newRow("no signature") << "missing"
                                      << "normal";
        QTest::newRow("download stops half way") << "good"
                                                 << "truncated";
        QTest::newRow("signed as the bytes alone (older builds)") << "bytes-only"
                                                                  << "normal";
        QTest::newRow("a genuine older installer offered as newer") << "other-version"
                                                                    << "normal";
        QTest::newRow("larger than any installer") << "good"
                                                   << "oversized";
        QTest::newRow("stalls half way") << "good"
                                         << "stalled";
    }
    void untrustedInstallersNeverRun()
    {
        QFETCH(QString, signature);
        QFETCH(QString, installer);
        offerUpdate(m_session, {{"version", "1.14"}, {"signature", signature}, {"installer", installer}});
        MessageBox::queueAnswer(QMessageBox::Ok);
        Updater updater;
        updater.setUrl(m_feedUrl);
        // A short stall limit lets the stalled row fail well within NetworkTimeoutMs.
        updater.downloader()->setStallTimeout(StallTimeoutMs);
        QSignalSpy failed(updater.downloader(), &Downloader::downloadFailed);
        updater.checkForUpdates();
        // After downloadFailed, nothing may be left in the folder, recorded as the last version,
        // asked about, or run.
        QVERIFY(failed.wait(NetworkTimeoutMs));
        QVERIFY(installerFolderFiles().isEmpty());
        QVERIFY(!hasSetting(Keys::LastVersionFileName));
        QVERIFY(MessageBox::shownBoxes().isEmpty());
        QVERIFY(!QFile::exists(installerRunsLog()));
        // Take back the answer nobody asked for.
        QCOMPARE(MessageBox::question(nullptr, {}, {}), QMessageBox::Ok);
    }

    void aTamperedInstallerIsDeletedAtTheNextStart()
    {
        // Appends to a kept installer and updates the stored size to match, so only a check of the
        // contents can notice.
        const QString installer = downloadAndKeep();
        QFile file(installer);
        QVERIFY(file.open(QIODevice::Append));
        file.write("echo tampered\n");
        file.close();
        writeSetting(Keys::LastVersionSize, file.size());
        // The ready path is still reported, yet installSilently deletes the file without running
        // it.
        QCOMPARE(FeedUpdater::instance()->readyInstallerPath(), installer);
        FeedUpdater::instance()->installSilently(installer);
        QVERIFY(!QFile::exists(installer));
        QVERIFY(!QFile::exists(installerRunsLog()));
    }

    void atMostFiveDownloadsPerVersion()
    {
        // Rounds up to MaxDownloadStarts must reach the service and then fail because the
        // signature is missing; later rounds are not waited on.
        offerUpdate(m_session, {{"version", "1.14"}, {"signature", "missing"}});
        const QString installerPath = QLatin1String("/content/windows/installers/") + Installer114;
        // Each round is a new run of the client: a new downloader, the counter in the settings.
        for (int round = 1; round <= 6; ++round) {
            m_session.resetEvents();
            Downloader downloader;
            QSignalSpy failed(&downloader, &Downloader::downloadFailed);
            downloader.setFileName(QLatin1String(Installer114));
            // The stored counter is keyed by the running version, 1.13, as the setting name read
            // below shows.
            downloader.startDownload(QUrl(m_session.serviceUrl() + installerPath));
            if (round <= Downloader::MaxDownloadStarts) {
                QVERIFY2(failed.wait(NetworkTimeoutMs), qPrintable(QStringLiteral("round %1").arg(round)));
                QVERIFY(requestedPaths(m_session).contains(installerPath));
            }
        }
        // The sixth start stopped before counting, so before any request.
        QCOMPARE(readSetting(QLatin1String(SettingGroups::SoftwareUpdate), QStringLiteral("maxdownloadcount1.13"), 0)
                     .toInt(),
                 6);
    }

    void feedsThatEndTheCheckQuietly_data()
    {
        // Columns: the feed variant, an address replacing the service's feed (empty keeps it), and
        // whether the check ends with checkingFinished rather than checkingFailed.
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("finishes");
        QTest::newRow("moved feed is followed") << "redirect"
                                                << "" << true;
        QTest::newRow("endless body") << "huge"
                                      << "" << false;
        QTest::newRow("plain http elsewhere") << "normal"
                                              << "http://updates.example/windows/updates.json" << false;
        QTest::newRow("nobody listening") << "normal"
                                          << "http://127.0.0.1:1/windows/updates.json" << false;
    }
    void feedsThatEndTheCheckQuietly()
    {
        QFETCH(QString, feed);
        QFETCH(QString, url);
        QFETCH(bool, finishes);
        offerUpdate(m_session, {{"version", "1.13"}, {"feed", feed}});
        Updater updater;
        updater.setUrl(url.isEmpty() ? m_feedUrl : url);
        QSignalSpy checked(&updater, &Updater::checkingFinished);
        QSignalSpy failed(&updater, &Updater::checkingFailed);
        updater.checkForUpdates();
        // A failure can be signalled before the wait starts, so its count is checked first.
        QVERIFY(finishes ? checked.wait(NetworkTimeoutMs) : (failed.count() || failed.wait(NetworkTimeoutMs)));
        // Exactly one of the two signals, and only once.
        QCOMPARE(checked.count() + failed.count(), 1);
        if (feed == QLatin1String("redirect"))
            QVERIFY(updater.url().endsWith(QLatin1String("/content/windows/moved/updates.json")));
        // A background check explains nothing to the user: no box appears in any row.
        QVERIFY(MessageBox::shownBoxes().isEmpty());
    }

private:
    // Downloads the 1.14 installer and answers "Update for next time".
    QString downloadAndKeep()
    {
        // Offers 1.14 with the default variants and answers Cancel to the install question. It
        // returns the saved path from downloadFinished's second argument, or an empty string if
        // the download never finishes.
        offerUpdate(m_session, {{"version", "1.14"}});
        MessageBox::queueAnswer(QMessageBox::Cancel);
        Updater updater;
        updater.setUrl(m_feedUrl);
        QSignalSpy downloaded(&updater, &Updater::downloadFinished);
        updater.checkForUpdates();
        if (!downloaded.wait(NetworkTimeoutMs))
            return QString();
        return downloaded.first().at(1).toString();
    }

    E2eSession m_session;
    QString m_feedUrl;
};

KH_TEST_MAIN(TestFeedUpdater)
#include "tst_feedupdater.moc"
