/*
 * Tests TabWidget on its own inside a TestWindow: creating, closing, cloning and cycling tabs, the
 * quit question when the last tab closes, and which tab's signals reach the window. It then tests
 * MainWindow in its tabs-only and browser modes: the keyboard shortcuts, the progress bar and
 * stop/reload action, the reset when the last tab goes, and tabs that pages open. m_pages serves
 * local pages on the reserved "pages" port, and the tests expect each page's title to be its path
 * and query. init gives each test a fresh window and an empty message box log. cleanup checks that
 * exactly m_expectedBoxes boxes were shown.
 */
#include "app/messagebox.h"
#include "app/webapplication.h"
#include "settings/endpoints.h"
#include "shell/mainwindow.h"
#include "shell/urllineedit.h"
#include "testenvironment.h"
#include "tst_tabs_fixture.h"

#include <QProgressBar>
#include <QTabBar>
#include <QToolBar>

namespace {

// The recorded text of the question asked when the only tab is closed.
const QString QuitQuestion = QStringLiteral("|There are 1 tabs open\nDo you want to quit anyway?");

} // namespace

// The tab widget of the tabbed modes and the main window's tabbed layout.
class TestTabs : public QObject
{
    Q_OBJECT

public:
    static void prepareEnvironment(TestEnvironment &environment)
    {
        // Points the service URL at the port m_pages serves, so the home address /projects loads
        // locally.
        environment.setVariable(Endpoints::ServiceUrlVariable, loopbackUrl(environment.reservePort("pages")));
    }

private slots:

    void init()
    {
        clearSettings();
        MessageBox::clearShownBoxes();
        m_window.reset(new TestWindow);
        m_window->tabs = new TabWidget(m_window.get(), m_window.get());
        m_window->setCentralWidget(m_window->tabs);
    }

    void cleanup()
    {
        m_window.reset();
        // Checked after the window is destroyed, so boxes shown during teardown count too; tests
        // that expect a box set m_expectedBoxes.
        QCOMPARE(MessageBox::shownBoxes().size(), m_expectedBoxes);
        m_expectedBoxes = 0;
    }

    void newTabLoadsTheHomePage()
    {
        TabWidget *tabs = m_window->tabs;
        // createTab(true) makes its tab current. createTabFromUrl opens one in the background,
        // titled "(Untitled)" until the home page loads, after which its text and data follow the
        // page.
        WebView *first = tabs->createTab(true);
        WebView *background = tabs->createTabFromUrl();
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->currentWidget(), first);
        QCOMPARE(tabs->tabText(1), QStringLiteral("(Untitled)"));
        QTRY_COMPARE(background->url(), m_pages.url(QStringLiteral("/projects")));
        QTRY_COMPARE(tabs->tabText(1), QStringLiteral("/projects"));
        QCOMPARE(tabs->tabBar()->tabData(1).toUrl(), m_pages.url(QStringLiteral("/projects")));
    }

    void closingTheOnlyTabAsksAndQuitsOnYes()
    {
        m_window->tabs->createTab(true);
        // Queues the answer for the next box, so closeTab continues without waiting on the user.
        MessageBox::queueAnswer(QMessageBox::Yes);
        m_window->tabs->closeTab(0);
        m_expectedBoxes = 1;
        QCOMPARE(MessageBox::shownBoxes(), QStringList{QuitQuestion});
        // Yes: exit is requested once and the tab is removed.
        QCOMPARE(m_window->exitCount, 1);
        QCOMPARE(m_window->tabs->count(), 0);
    }

    void answeringNoKeepsTheLastTab()
    {
        WebView *view = m_window->tabs->createTab(true);
        MessageBox::queueAnswer(QMessageBox::No);
        m_window->tabs->closeTab(0);
        m_expectedBoxes = 1;
        QCOMPARE(m_window->exitCount, 0);
        QCOMPARE(m_window->tabs->currentWidget(), view);
    }

    // No tab at that index: there is nothing to close and nothing to ask.
    void closingANonTabAsksNothing()
    {
        // Index -1 with no tabs and index 5 with one tab are both out of range.
        m_window->tabs->closeTab(-1);
        m_window->tabs->createTab(true);
        m_window->tabs->closeTab(5);
        QCOMPARE(m_window->tabs->count(), 1);
        QCOMPARE(m_window->exitCount, 0);
    }

    void closeOtherTabsOnTheMiddleOneAsksNothing()
    {
        TabWidget *tabs = m_window->tabs;
        tabs->createTab(true);
        WebView *middle = tabs->createTab(true);
        tabs->createTab(true);
        // Invoked by name through the meta-object, so closeOtherTabs must stay a slot or
        // invokable. Only the middle tab remains and nothing is asked.
        QVERIFY(QMetaObject::invokeMethod(tabs, "closeOtherTabs", Q_ARG(int, 1)));
        QCOMPARE(tabs->count(), 1);
        QCOMPARE(tabs->widget(0), middle);
        QCOMPARE(m_window->exitCount, 0);
    }

    void closingAFocusedTabFocusesThePreviouslySelected()
    {
        TabWidget *tabs = m_window->tabs;
        WebView *first = tabs->createTab(true);
        tabs->createTab(false);
        WebView *last = tabs->createTab(true);
        tabs->setCurrentWidget(first);
        // Selecting first and then last records first as the previous selection. Closing last
        // therefore returns to first rather than to the background tab in between, and focus
        // follows.
        tabs->setCurrentWidget(last);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        last->setFocus();
        QTRY_VERIFY(last->hasFocus());

        tabs->closeTab(2);
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->currentWidget(), first);
        QTRY_VERIFY(first->hasFocus());
    }

    void cloneLoadsTheSameAddress()
    {
        TabWidget *tabs = m_window->tabs;
        WebView *original = tabs->createTab(true);
        const QUrl address = m_pages.url(QStringLiteral("/files?x=1"));
        original->load(address);
        QTRY_COMPARE(original->title(), QStringLiteral("/files?x=1"));

        // The clone opens in the background, so the current index stays 0.
        QVERIFY(QMetaObject::invokeMethod(tabs, "cloneTab", Q_ARG(int, 0)));
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->currentIndex(), 0);
        WebView *clone = tabs->webView(1);
        QTRY_COMPARE(clone->title(), QStringLiteral("/files?x=1"));
        QCOMPARE(clone->url(), address);
    }

    void nextAndPreviousWrap()
    {
        TabWidget *tabs = m_window->tabs;
        // Three current tabs end at index 2. Next from the last wraps to 0, previous from 0 wraps
        // to 2, and switchTab from 2 goes to 0.
        for (int i = 0; i < 3; ++i)
            tabs->createTab(true);
        QCOMPARE(tabs->currentIndex(), 2);
        tabs->nextTab();
        QCOMPARE(tabs->currentIndex(), 0);
        tabs->previousTab();
        QCOMPARE(tabs->currentIndex(), 2);
        tabs->switchTab();
        QCOMPARE(tabs->currentIndex(), 0);
    }

    void oneTabStaysCurrent()
    {
        TabWidget *tabs = m_window->tabs;
        tabs->createTab(true);
        // With one tab, none of the three moves may emit currentChanged.
        QSignalSpy changed(tabs, &QTabWidget::currentChanged);
        tabs->switchTab();
        tabs->nextTab();
        tabs->previousTab();
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(changed.count(), 0);
    }

    // Only the current tab speaks for the window.
    void backgroundTabsStayQuiet()
    {
        TabWidget *tabs = m_window->tabs;
        WebView *current = tabs->createTab(true);
        QSignalSpy currentDone(current, &QWebEngineView::loadFinished);
        // Waits for the current tab's first load, so its signals come before the spies below
        // exist.
        QTRY_COMPARE(currentDone.count(), 1);
        QSignalSpy titles(tabs, &TabWidget::titleChanged);
        QSignalSpy progress(tabs, &TabWidget::loadProgress);
        WebView *background = tabs->createTabFromUrl();
        QSignalSpy backgroundDone(background, &QWebEngineView::loadFinished);
        QTRY_COMPARE(backgroundDone.count(), 1);
        background->load(m_pages.url(QStringLiteral("/background")));
        // Two loads, the home page and then /background, update the tab's text but reach neither
        // titleChanged nor loadProgress while the tab is in the background.
        QTRY_COMPARE(backgroundDone.count(), 2);
        QCOMPARE(tabs->tabText(1), QStringLiteral("/background"));
        QCOMPARE(titles.count(), 0);
        QCOMPARE(progress.count(), 0);

        // Making the tab current forwards its title at once.
        tabs->setCurrentIndex(1);
        QVERIFY(titles.count() >= 1);
        QCOMPARE(titles.last().at(0).toString(), QStringLiteral("/background"));
    }

    // The main window in its tabbed modes.

    void tabbedModes_data()
    {
        QTest::addColumn<bool>("browser");
        QTest::newRow("tabs only") << false;
        QTest::newRow("browser") << true;
    }
    void tabbedModes()
    {
        QFETCH(bool, browser);
        // The two settings are set oppositely to pick one mode.
        writeSetting(Keys::IsCheckTabs, !browser);
        writeSetting(Keys::IsCheckBrowser, browser);
        MainWindow window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        TabWidget *tabs = window.tabWidget();
        QVERIFY(tabs);
        QCOMPARE(tabs->count(), 1);
        QCOMPARE(window.currentWebView(), tabs->currentWebView());
        QToolBar *toolBar = window.findChild<QToolBar *>();
        // The toolbar shows only in browser mode.
        QCOMPARE(toolBar && toolBar->isVisible(), browser);

        // Ctrl+T: a background tab at the home address; Ctrl+W closes the current one.
        QTest::keyClick(&window, Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->currentIndex(), 0);
        QTRY_COMPARE(tabs->webView(1)->url(), m_pages.url(QStringLiteral("/projects")));
        WebView *second = tabs->webView(1);
        QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(tabs->count(), 1);
        // Ctrl+W closes the current first tab, so the background tab becomes current. One tab
        // remains, so no quit question is asked.
        QCOMPARE(tabs->currentWidget(), second);
        QCOMPARE(MessageBox::shownBoxes().size(), 0);
    }

    void progress_data()
    {
        QTest::addColumn<int>("progress");
        QTest::addColumn<bool>("barShown");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("value");
        // Progress 0 and 100 hide the bar, reset its value to 0 and offer Reload. Values from 1 to
        // 99 show the bar with that value and offer Stop.
        QTest::newRow("0") << 0 << false << int(QWebEnginePage::Reload) << 0;
        QTest::newRow("1") << 1 << true << int(QWebEnginePage::Stop) << 1;
        QTest::newRow("50") << 50 << true << int(QWebEnginePage::Stop) << 50;
        QTest::newRow("99") << 99 << true << int(QWebEnginePage::Stop) << 99;
        QTest::newRow("100") << 100 << false << int(QWebEnginePage::Reload) << 0;
    }
    void progress()
    {
        QFETCH(int, progress);
        QFETCH(bool, barShown);
        QFETCH(int, action);
        QFETCH(int, value);
        writeSetting(Keys::IsCheckBrowser, true);
        MainWindow window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Emitting the tab widget's signal directly drives the window as a real load would.
        emit window.tabWidget()->loadProgress(progress);
        const auto *bar = window.findChild<QProgressBar *>();
        QCOMPARE(bar->isVisible(), barShown);
        QCOMPARE(bar->value(), value);
        QCOMPARE(bar->maximumHeight(), 1);
        QAction *stopReload = stopReloadAction(window);
        // The action's data holds the web action it performs, and its tooltip matches that action.
        QCOMPARE(stopReload->data().toInt(), action);
        QCOMPARE(stopReload->toolTip(), action == QWebEnginePage::Stop ? QStringLiteral("Stop loading the current page")
                                                                       : QStringLiteral("Reload the current page"));
    }

    void lastTabGoneResetsTheWindow()
    {
        writeSetting(Keys::IsCheckBrowser, true);
        MainWindow window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        TabWidget *tabs = window.tabWidget();
        QTRY_COMPARE(window.windowTitle(), QStringLiteral("/projects"));
        emit tabs->loadProgress(40);

        QWidget *view = tabs->widget(0);
        // removeTab does not delete the view, so it is deleted here. With no tab left, the window
        // shows its default title, hides the bar left at 40, offers Reload, and empties and
        // focuses the URL field.
        tabs->removeTab(0);
        delete view;
        QCOMPARE(window.windowTitle(), QStringLiteral("Kestrelhub"));
        QVERIFY(window.findChild<QProgressBar *>()->isHidden());
        QCOMPARE(stopReloadAction(window)->data().toInt(), int(QWebEnginePage::Reload));
        auto *urlLineEdit = window.findChild<UrlLineEdit *>();
        QVERIFY(urlLineEdit->text().isEmpty());
        QTRY_VERIFY(urlLineEdit->hasFocus());
        QVERIFY(!window.currentWebView());
    }

    // A page's request for a new tab opens a current tab in the main window.
    void newTabRequestOpensATab()
    {
        writeSetting(Keys::IsCheckTabs, true);
        // The test owns this window and deletes it at the end.
        MainWindow *window = khApp->newMainWindow();
        TabWidget *tabs = window->tabWidget();
        QTRY_COMPARE(tabs->currentWebView()->title(), QStringLiteral("/projects"));
        const QUrl target = m_pages.url(QStringLiteral("/popup"));
        // window.open with _blank makes the page ask for a new tab, which opens as the current tab
        // at index 1.
        tabs->currentWebView()->page()->runJavaScript(
            QStringLiteral("window.open('%1', '_blank')").arg(target.toString()));
        QTRY_COMPARE(tabs->count(), 2);
        QCOMPARE(tabs->currentIndex(), 1);
        QTRY_COMPARE(tabs->currentWebView()->url(), target);
        delete window;
    }

private:
    static QAction *stopReloadAction(MainWindow &window)
    {
        // Back, forward, then the one button that stops or reloads.
        return window.findChild<QToolBar *>()->actions().at(2);
    }

    // Serves on the port prepareEnvironment reserved, so the service URL reaches these pages.
    LocalPages m_pages{TestEnvironment::reservedPort("pages")};
    std::unique_ptr<TestWindow> m_window;
    int m_expectedBoxes = 0;
};

KH_TEST_WEBAPP_MAIN(TestTabs)
#include "tst_tabs.moc"
