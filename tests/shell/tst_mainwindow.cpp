#include "app/webapplication.h"
#include "notify/donotdisturb.h"
#include "settings/settings.h"
#include "shell/mainwindow.h"
#include "shell/webview.h"
#include "notify/traybadge.h"
#include "standintray.h"
#include "xattention.h"
#include "testenvironment.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QToolBar>

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init() { QSettings(QStringLiteral("kestrelhub"), QStringLiteral("kestrelhub")).clear(); }

    void firstStartGeometry_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1080) << QRect(96, 54, 1728, 972);
        QTest::newRow("odd sizes truncate") << QRect(0, 0, 1365, 767) << QRect(68, 38, 1228, 690);
    }
    void firstStartGeometry()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        QCOMPARE(MainWindow::defaultGeometry(available), expected);
    }

    // Without a stored geometry the window takes 90 % of the screen; at
    // destruction it stores its geometry, and the next window restores it.
    void geometryIsRememberedAcrossWindows()
    {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        {
            MainWindow window;
            QCOMPARE(window.size(), MainWindow::defaultGeometry(available).size());
            QVERIFY(!window.currentWebView() || window.centralWidget() == window.currentWebView());
            window.resize(700, 500);
        }
        QVERIFY(hasSetting(Keys::MainWindowGeometry));
        MainWindow again;
        QCOMPARE(again.size(), QSize(700, 500));
    }

    void singleViewHasOneViewAndNoToolbar()
    {
        MainWindow window;
        QVERIFY(window.currentWebView());
        QCOMPARE(window.centralWidget(), static_cast<QWidget *>(window.currentWebView()));
        QCOMPARE(window.findChildren<QToolBar *>().size(), 0);
        QVERIFY(window.trayIcon());
    }

    // The close is accepted (a refused one would make the session manager's
    // close of every window cancel the user's log-out) and hides to the tray.
    void closeHidesToTheTray()
    {
        StandInTray tray;
        QVERIFY(tray.isRunning());
        QTRY_VERIFY(MainWindow::trayAvailable());
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.windowHandle()->close()); // as the session's close of every window does it
        QVERIFY(window.isHidden());
        QVERIFY(window.trayIcon()->isVisible());
        window.iconActivated(QSystemTrayIcon::Trigger);
        QVERIFY(window.isVisible());
        QVERIFY(window.windowState() & Qt::WindowMaximized);
    }

    // With no tray to come back from, closing minimises the window, and its
    // menu bar stays in sight for Quit. A tray that starts later gets the
    // icon and takes the window again; when it goes away, closing minimises.
    void windowIsNeverLost()
    {
        // The virtual display has no tray of its own (an earlier test's may still be going).
        QTRY_VERIFY(!MainWindow::trayAvailable());
        writeSetting(Keys::MenuBarIsShown, false);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!window.menuBar()->isHidden());

        QVERIFY(!window.windowHandle()->close());
        QVERIFY(!window.isHidden());
        QTRY_VERIFY(window.isMinimized());

        // Unread messages show through the window's urgency, there being no
        // tray icon to turn.
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());
        XAttentionWatcher attention;
        showUnreadOnTray(&window);
        QTRY_VERIFY(attention.requested(uint32_t(window.winId())));
        other.hide();

        {
            StandInTray tray;
            QVERIFY(tray.isRunning());
            QTRY_VERIFY(MainWindow::trayAvailable());
            QTRY_VERIFY(tray.dockRequested());
            window.showNormal();
            QVERIFY(window.windowHandle()->close());
            QVERIFY(window.isHidden());
        }

        QTRY_VERIFY(!MainWindow::trayAvailable());
        window.showNormal();
        QVERIFY(!window.windowHandle()->close());
        QVERIFY(!window.isHidden());
        QTRY_VERIFY(window.isMinimized());
    }

    void minimizingAMaximizedWindowDropsTheMaximizedFlag()
    {
        MainWindow window;
        window.showMaximized();
        window.setWindowState(Qt::WindowMaximized | Qt::WindowMinimized);
        QCOMPARE(window.windowState(), Qt::WindowStates(Qt::WindowMinimized));
        window.iconActivated(QSystemTrayIcon::Trigger);
        QCOMPARE(window.windowState() & Qt::WindowMaximized, Qt::WindowStates());
    }

    void emptyTitleShowsTheProductName()
    {
        MainWindow window;
        emit window.currentWebView()->titleChanged(QStringLiteral("Projects"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Projects"));
        emit window.currentWebView()->titleChanged(QString());
        QCOMPARE(window.windowTitle(), QStringLiteral("Kestrelhub"));
    }

    void fullScreenRestoresStateAndMenuBar()
    {
        writeSetting(Keys::MenuBarIsShown, true);
        MainWindow window;
        window.showMaximized();
        window.setFullScreenMode(true);
        QVERIFY(window.isFullScreen());
        QVERIFY(window.menuBar()->isHidden());
        window.setFullScreenMode(false);
        QVERIFY(!window.isFullScreen());
        QVERIFY(window.windowState() & Qt::WindowMaximized);
        QVERIFY(!window.menuBar()->isHidden());
    }

    void stayOnTopToggles()
    {
        MainWindow window;
        window.showFromCommandH();
        QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
        window.showFromCommandH();
        QVERIFY(!(window.windowFlags() & Qt::WindowStaysOnTopHint));
    }

    // A second start knocks on this instance's socket and exits 0 at once;
    // this instance brings its window forward maximized, even from the tray.
    void secondStartBringsTheWindowForward()
    {
        QVERIFY(khApp->isPrimaryInstance());
        MainWindow *window = khApp->mainWindow();
        window->hide();
        QProcess second;
        second.start(QStringLiteral(KH_CLIENT_BINARY), QStringList());
        QVERIFY(second.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 5000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY(window->isVisible());
        QVERIFY(window->windowState() & Qt::WindowMaximized);
    }

    // Actions given to a second start reach this instance and act here; the
    // second process exits at once (with 2 for a malformed action, which
    // reaches nobody). With no tray, toggling minimises rather than hides.
    void actionsFromASecondStart()
    {
        const auto secondStart = [](const QString &argument) {
            QProcess second;
            second.start(QStringLiteral(KH_CLIENT_BINARY), {argument});
            // It only knocks and writes; it needs nothing of this process's loop.
            if (!second.waitForFinished(10000))
                return -1;
            return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
        };
        QTRY_VERIFY(!MainWindow::trayAvailable());
        MainWindow *window = khApp->mainWindow();
        window->showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QCOMPARE(secondStart(QStringLiteral("--toggle-window")), 0);
        QTRY_VERIFY(window->isMinimized());
        QVERIFY(!window->isHidden());
        QCOMPARE(secondStart(QStringLiteral("--toggle-window")), 0);
        QTRY_VERIFY(!window->isMinimized());
        QVERIFY(window->isVisible());

        QCOMPARE(secondStart(QStringLiteral("--do-not-disturb=1h")), 0);
        QTRY_VERIFY(DoNotDisturb().isScheduled());
        const QDateTime inAnHour = QDateTime::currentDateTime().addSecs(3600);
        QVERIFY(qAbs(DoNotDisturb().until().secsTo(inAnHour)) < 60);
        QCOMPARE(secondStart(QStringLiteral("--do-not-disturb=never")), 2);
        QCOMPARE(secondStart(QStringLiteral("--do-not-disturb=off")), 0);
        QTRY_VERIFY(!DoNotDisturb().isScheduled());
        QCOMPARE(secondStart(QStringLiteral("--do-not-disturb=on")), 0);
        QTRY_VERIFY(DoNotDisturb().isScheduled());
        DoNotDisturb().set(DoNotDisturb::Mode::Off);
    }

    // Last: quit() leaves the process unable to run further event loops.
    // The application's own loop runs, as in the program: Qt 6's quit() ends
    // only that one.
    void closeQuitsWhenAsked()
    {
        writeSetting(Keys::IsQuitWhenClose, true);
        MainWindow window;
        window.show();
        QTimer::singleShot(0, &window, [&window] { window.close(); });
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(7); });
        QCOMPARE(QCoreApplication::exec(), 0);
    }
};

KH_TEST_WEBAPP_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
