/*
 * Exercises the appcast update check end to end. A local signing service started in initTestCase
 * serves appcasts whose content each test picks through offerUpdate, and the process-wide
 * AppcastUpdater singleton fetches them. Because that updater outlives each test, init resets the
 * stored settings, the message box log and the feed address. cleanup closes any update window and
 * waits until the updater has dropped it. checkAndWait starts a check and blocks on checkFinished;
 * the tests then read the shown message boxes, the update window's widgets and the URLs sent to
 * the browser.
 */
#include "app/messagebox.h"
#include "testenvironment.h"
#include "update/appcastupdater.h"
#include "update/appcastupdatewindow.h"
#include "update/availableupdate.h"
#include "update/ignoredversions.h"
#include "updatetestsupport.h"

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>

namespace
{

// Upper bound for one check to finish; QSignalSpy::wait returns as soon as the signal arrives, so
// the bound only costs time when a test fails.
constexpr int NetworkTimeoutMs = 15000;

// Opens the native user settings under the organisation and application names set in initTestCase.
// init clears them before each test, since a version skipped in one row would otherwise still be
// skipped in the next, as theWindowsButtons' rows show.
QSettings skippedStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                     QCoreApplication::applicationName());
}

// Message box records are '|'-separated, and section from index 2 keeps the third field and
// everything after it. For example, "x|Error|Feed error|more" gives "Feed error|more", which is
// why callers match with startsWith.
QString informativeOf(const QString &shownBox)
{
    return shownBox.section(QLatin1Char('|'), 2);
}

} // namespace

// The appcast updater against the stand-in's appcast: which releases it
// offers, the update window and its buttons, and the messages of a check the
// user started. Runs in order: the first user check makes later ones "user" too.
class TestAppcastUpdater : public QObject
{
    Q_OBJECT

public:
    TestAppcastUpdater() : m_session(QDir::tempPath()) {}

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Kestrelhub"));
        QCoreApplication::setOrganizationName(QStringLiteral("Kestrelhub"));
        QCoreApplication::setOrganizationDomain(QStringLiteral("kestrelhub.example"));
        // 1.13 is the installed version that offers are compared with: the rows offering 1.13
        // itself or a 1.13 beta expect nothing.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.13"));
        QVERIFY(startSigningService(m_session));
        // Points into the service's content tree; which appcast variant is served there is chosen
        // per test through offerUpdate.
        m_appcastUrl = QUrl(m_session.serviceUrl() + QLatin1String("/content/windows/570.xml"));
    }

    void init()
    {
        skippedStore().clear();
        // Empties the log of shown boxes, so checks like size() == 1 see only this test's boxes.
        MessageBox::clearShownBoxes();
        // Earlier tests change the feed address (aCheckNeedsAnAddress clears it, a redirect moves
        // it), so each test sets it back.
        updater()->setFeedURL(m_appcastUrl);
    }

    void cleanup()
    {
        // Closing may remove the window only later, so QTRY_VERIFY keeps running the event loop
        // until updateWindow() is null. The next test then starts with no window, and its own
        // window checks mean something.
        if (AppcastUpdateWindow *window = updater()->updateWindow())
            window->close();
        QTRY_VERIFY(!updater()->updateWindow());
    }

    void aCheckNeedsAnAddress()
    {
        updater()->setFeedURL(QUrl());
        // Without an address the check is refused at once: it returns false and no box explains
        // why.
        QVERIFY(!updater()->CheckForUpdates(false));
        QVERIFY(MessageBox::shownBoxes().isEmpty());
    }

    void silentChecks_data()
    {
        // Columns: the version the service offers, the appcast variant it serves, a version marked
        // skipped beforehand, and whether an update window must appear. Only the first row offers
        // one.
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("appcast");
        QTest::addColumn<QString>("skipped");
        QTest::addColumn<bool>("offered");
        QTest::newRow("newer patch is offered") << "1.13.1"
                                                << "normal"
                                                << "" << true;
        QTest::newRow("our own version: nothing") << "1.13"
                                                  << "normal"
                                                  << "" << false;
        QTest::newRow("a beta of ours: nothing") << "1.13b1"
                                                 << "normal"
                                                 << "" << false;
        QTest::newRow("skipped: nothing") << "1.14"
                                          << "normal"
                                          << "1.14" << false;
        QTest::newRow("another platform: nothing shown") << "1.14"
                                                         << "other-platform"
                                                         << "" << false;
        QTest::newRow("broken XML: nothing shown") << "1.14"
                                                   << "broken"
                                                   << "" << false;
        QTest::newRow("deep XML: nothing shown") << "1.14"
                                                 << "deep"
                                                 << "" << false;
    }
    void silentChecks()
    {
        QFETCH(QString, version);
        QFETCH(QString, appcast);
        QFETCH(QString, skipped);
        QFETCH(bool, offered);
        offerUpdate(m_session, {{"version", version}, {"appcast", appcast}});
        if (!skipped.isEmpty())
            IgnoredVersions::SkipVersion(skipped);
        QVERIFY(checkAndWait(&AppcastUpdater::CheckForUpdatesSilent));
        // A silent check shows no message box in any row, even when the appcast is broken, too
        // deep or for another platform.
        QVERIFY(MessageBox::shownBoxes().isEmpty());
        QCOMPARE(bool(updater()->updateWindow()), offered);
        // Only the 1.13.1 row gets past here, which is why the label text below names 1.13.1
        // literally.
        if (!offered)
            return;
        AppcastUpdateWindow *window = updater()->updateWindow();
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(updater()->proposedUpdate()->getEnclosureVersion(), version);
        const QString text = window->findChild<QLabel *>(QStringLiteral("newVersionIsAvailableLabel"))->text();
        QVERIFY(text.contains(QLatin1String("A new version of Kestrelhub(1.13.1) is available ! you have 1.13.")));
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("ReleaseNote"))->text(),
                 QStringLiteral("Faster start<br/>Fewer crashes"));
        // Before any user check, both dismiss buttons are visible;
        // afterAUserCheckSkippedVersionsComeBackWithoutSkipAndRemind checks the opposite.
        QVERIFY(button(QStringLiteral("skipThisVersionButton"))->isVisible());
        QVERIFY(button(QStringLiteral("remindMeLaterButton"))->isVisible());
    }

    void theWindowsButtons_data()
    {
        // Each row clicks one button of the update window for 1.14. It then states what version is
        // skipped afterwards and whether the browser was sent the installer's address.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("skipped");
        QTest::addColumn<bool>("opensBrowser");
        QTest::newRow("skip this version") << "skipThisVersionButton"
                                           << "1.14" << false;
        QTest::newRow("remind me later") << "remindMeLaterButton"
                                         << "" << false;
        QTest::newRow("OK opens the download") << "installUpdateButton"
                                               << "" << true;
    }
    void theWindowsButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, skipped);
        QFETCH(bool, opensBrowser);
        offerUpdate(m_session, {{"version", "1.14"}});
        OpenedUrls browser;
        QVERIFY(checkAndWait(&AppcastUpdater::CheckForUpdatesSilent));
        QVERIFY(updater()->updateWindow());
        QTRY_VERIFY(updater()->updateWindow()->isVisible());
        // this-> is needed because the QFETCH variable named button hides the member function
        // button().
        QTest::mouseClick(this->button(button), Qt::LeftButton);
        // Every button closes the window; only the skip button records 1.14, and only the install
        // button opens the installer address.
        QTRY_VERIFY(!updater()->updateWindow());
        QCOMPARE(IgnoredVersions::skippedVersion(), skipped);
        const QUrl installer(m_session.serviceUrl() + QLatin1String("/content/windows/installers/kestrelhub1.14.run"));
        QCOMPARE(browser.urls, opensBrowser ? QList<QUrl>{installer} : QList<QUrl>());
    }

    void aNewProposalReplacesTheWindow()
    {
        offerUpdate(m_session, {{"version", "1.14"}});
        QVERIFY(checkAndWait(&AppcastUpdater::CheckForUpdatesSilent));
        // QPointer turns null once the first window is destroyed, which is what QTRY_VERIFY waits
        // for after the second check.
        QPointer<AppcastUpdateWindow> first = updater()->updateWindow();
        QVERIFY(first);
        offerUpdate(m_session, {{"version", "1.15"}});
        QVERIFY(checkAndWait(&AppcastUpdater::CheckForUpdatesSilent));
        QTRY_VERIFY(!first);
        QCOMPARE(updater()->proposedUpdate()->getEnclosureVersion(), QStringLiteral("1.15"));
        // Counts visible top-level widgets named AppcastUpdateWindow: the new proposal must leave
        // exactly one, not the old window plus the new.
        const QWidgetList windows = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(windows.begin(), windows.end(),
                               [](QWidget *w) {
                                   return w->isVisible() && w->objectName() == QLatin1String("AppcastUpdateWindow");
                               }),
                 1);
    }

    void aMovedAppcastStaysMoved()
    {
        offerUpdate(m_session, {{"version", "1.14"}, {"appcast", "redirect"}});
        QVERIFY(checkAndWait(&AppcastUpdater::CheckForUpdatesSilent));
        QVERIFY(updater()->updateWindow());
        // The redirect variant sends the client to a moved appcast, and the updater keeps the new
        // address as its feed URL; init restores the original for the next test.
        QCOMPARE(updater()->feedURL().path(), QStringLiteral("/content/windows/moved/570.xml"));
    }

    // From here on the user has checked by hand once.
    void userChecksExplainTheOutcome_data()
    {
        // Columns: the offered version, the appcast variant, and the start of the message the box
        // must show. Unlike the silent rows, every outcome is explained to the user, including the
        // other-platform and broken ones.
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("appcast");
        QTest::addColumn<QString>("message");
        QTest::newRow("our own version") << "1.13"
                                         << "normal"
                                         << "No updates were found.";
        QTest::newRow("no item") << "1.14"
                                 << "empty"
                                 << "No updates were found.";
        QTest::newRow("another platform") << "1.14"
                                          << "other-platform"
                                          << "Feed error: invalid \"enclosure\" with the download link";
        QTest::newRow("broken XML") << "1.14"
                                    << "broken"
                                    << "Feed parsing failed: 4 ";
        QTest::newRow("deep XML, never closed") << "1.14"
                                                << "deep"
                                                << "No updates were found.";
        QTest::newRow("endless body") << "1.14"
                                      << "huge"
                                      << "Feed download failed: the feed is too large.";
    }
    void userChecksExplainTheOutcome()
    {
        QFETCH(QString, version);
        QFETCH(QString, appcast);
        QFETCH(QString, message);
        offerUpdate(m_session, {{"version", version}, {"appcast", appcast}});
        // Queues the answer for the one box this check is expected to show.
        MessageBox::queueAnswer(QMessageBox::Ok);
        QVERIFY(checkAndWait(&AppcastUpdater::CheckForUpdatesNotSilent));
        QCOMPARE(MessageBox::shownBoxes().size(), 1);
        const QString box = MessageBox::shownBoxes().first();
        // Prints the whole record when the prefix does not match.
        QVERIFY2(informativeOf(box).startsWith(message), qPrintable(box));
        // None of these outcomes leaves an update window, not even the ones that find no update.
        QVERIFY(!updater()->updateWindow());
    }

    void aFailedDownloadIsReported()
    {
        // An address the service has no file for, so the download itself fails.
        updater()->setFeedURL(QUrl(m_session.serviceUrl() + QLatin1String("/content/windows/missing.xml")));
        MessageBox::queueAnswer(QMessageBox::Ok);
        QVERIFY(checkAndWait(&AppcastUpdater::CheckForUpdatesNotSilent));
        QCOMPARE(MessageBox::shownBoxes().size(), 1);
        QVERIFY(informativeOf(MessageBox::shownBoxes().first()).startsWith(QLatin1String("Feed download failed: ")));
        // Field 1 of the record is "Error" for a failed download.
        QCOMPARE(MessageBox::shownBoxes().first().section(QLatin1Char('|'), 1, 1), QStringLiteral("Error"));
    }

    void afterAUserCheckSkippedVersionsComeBackWithoutSkipAndRemind()
    {
        // True only because the earlier user checks in this class ran first; run on its own, this
        // test stops here.
        QVERIFY(updater()->isUserCheck());
        offerUpdate(m_session, {{"version", "1.14"}});
        IgnoredVersions::SkipVersion(QStringLiteral("1.14"));
        // Even a silent check now counts as the user's.
        QVERIFY(checkAndWait(&AppcastUpdater::CheckForUpdatesSilent));
        QVERIFY(updater()->updateWindow());
        QTRY_VERIFY(updater()->updateWindow()->isVisible());
        // After a user check, 1.14 is offered although it is skipped, and only the install button
        // remains.
        QVERIFY(!button(QStringLiteral("skipThisVersionButton"))->isVisible());
        QVERIFY(!button(QStringLiteral("remindMeLaterButton"))->isVisible());
        QVERIFY(button(QStringLiteral("installUpdateButton"))->isVisible());
    }

private:
    // One updater serves the whole process, so state such as the user-check flag carries across
    // tests.
    static AppcastUpdater *updater() { return AppcastUpdater::Instance(); }

    // Looks the button up in the current update window; callers make sure a window exists first.
    QPushButton *button(const QString &name) const { return updater()->updateWindow()->findChild<QPushButton *>(name); }

    bool checkAndWait(bool (AppcastUpdater::*check)())
    {
        // The spy is created before the check starts, so a checkFinished emitted during the call
        // itself is counted.
        QSignalSpy finished(updater(), &AppcastUpdater::checkFinished);
        if (!(updater()->*check)())
            return false;
        // count() is tested first because wait() only sees signals that arrive after it is called.
        // Returns false when the check refuses to start or nothing finishes within
        // NetworkTimeoutMs.
        return finished.count() || finished.wait(NetworkTimeoutMs);
    }

    E2eSession m_session;
    QUrl m_appcastUrl;
};

KH_TEST_MAIN(TestAppcastUpdater)
#include "tst_appcastupdater.moc"
