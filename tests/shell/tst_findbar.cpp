/*
 * Tests the in-page find bar on a test window that shows FruitPage: the static count text, opening
 * it with Ctrl+F, stepping through matches, closing it with Escape and closing on a new page. init
 * builds a fresh window with a view and menus for every test and waits until the page has loaded,
 * and cleanup destroys that window again. openBar opens the bar through the same Edit/FindInPage
 * action the menu uses, and edit reaches the line edit whose key presses drive the search.
 */
#include "shell/findbar.h"
#include "shell/webpage.h"
#include "testenvironment.h"
#include "tst_tabs_fixture.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QSignalSpy>
#include <QWebEngineProfile>

namespace {

// Three matches of "apple" whatever their case, one word that only contains it.
constexpr char FruitPage[] = "<html><body><p>apple</p><p>pear</p><p>APPLE pie</p><p>Apple</p>"
                             "<p>pineapples</p></body></html>";

} // namespace

// The find bar: what it counts, where next and previous go, and that Escape
// leaves nothing behind.
class TestFindBar : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Settings are cleared before the window is built, so nothing a previous test stored
        // reaches this one.
        clearSettings();
        m_window.reset(new TestWindow);
        m_window->addView();
        m_window->addMenus();
        m_window->resize(800, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QSignalSpy loaded(m_window->view, &QWebEngineView::loadFinished);
        m_window->view->setHtml(QLatin1String(FruitPage));
        // Searching before the page has loaded would find nothing, so every test starts only after
        // loadFinished.
        QVERIFY(loaded.wait(15000));
    }

    void cleanup() { m_window.reset(); }

    void countText_data()
    {
        QTest::addColumn<QString>("searched");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("expected");
        // An empty search yields empty text, and a search with no matches yields "No matches"; a
        // hit shows the active index and the total, e.g. 3 and 12 give "3 of 12".
        QTest::newRow("nothing searched") << "" << 0 << 0 << "";
        QTest::newRow("not found") << "plum" << 0 << 0 << "No matches";
        QTest::newRow("found") << "apple" << 3 << 12 << "3 of 12";
    }
    void countText()
    {
        QFETCH(QString, searched);
        QFETCH(int, active);
        QFETCH(int, total);
        QFETCH(QString, expected);
        QCOMPARE(FindBar::countText(searched, active, total), expected);
    }

    // Ctrl+F reaches the bar through the window's own actions, also while
    // the menu bar is hidden.
    void shortcutOpensBarWithMenuBarHidden()
    {
        // With the menu bar hidden, the shortcut cannot come from a visible menu entry.
        m_window->menuBar()->hide();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Focus starts on the page, so the check at the end shows that opening the bar moves focus
        // into its line edit.
        m_window->view->setFocus();
        QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier);
        // The bar is looked up as a child of the view.
        FindBar *bar = m_window->view->findChild<FindBar *>();
        QVERIFY(bar);
        QTRY_VERIFY(bar->isVisible());
        QTRY_VERIFY(bar->findChild<QLineEdit *>()->hasFocus());
        // Over the page, at its top right, whatever the size of the screen.
        const QRect area = m_window->view->rect();
        QVERIFY(area.contains(bar->geometry()));
        // A right edge past the view's centre puts the bar on the right half of the page.
        QVERIFY(bar->geometry().right() > area.center().x());
    }

    void typingCountsAndStepsWrapAround()
    {
        FindBar *bar = openBar();
        QTest::keyClicks(edit(bar), QStringLiteral("apple"));
        // "pineapples" contains it too.
        QTRY_COMPARE(bar->countText(), QStringLiteral("1 of 4"));

        // Return, Down and Enter step forward; Shift+Return and Up step back. From "4 of 4",
        // Return wraps to "1 of 4", and from there Shift+Return wraps back to "4 of 4".
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            const char *expected;
        } steps[] = {
            {Qt::Key_Return, Qt::NoModifier, "2 of 4"},    {Qt::Key_Down, Qt::NoModifier, "3 of 4"},
            {Qt::Key_Enter, Qt::NoModifier, "4 of 4"},     {Qt::Key_Return, Qt::NoModifier, "1 of 4"},
            {Qt::Key_Return, Qt::ShiftModifier, "4 of 4"}, {Qt::Key_Up, Qt::NoModifier, "3 of 4"},
        };
        for (const auto &step : steps) {
            QTest::keyClick(edit(bar), step.key, step.modifiers);
            QTRY_COMPARE(bar->countText(), QLatin1String(step.expected));
        }

        // The text becomes "applex", which nothing on the page contains.
        QTest::keyClicks(edit(bar), QStringLiteral("x"));
        QTRY_COMPARE(bar->countText(), QStringLiteral("No matches"));
    }

    void escapeClosesAndClearsHighlight()
    {
        FindBar *bar = openBar();
        QTest::keyClicks(edit(bar), QStringLiteral("pear"));
        QTRY_COMPARE(bar->countText(), QStringLiteral("1 of 1"));

        // The spy is made before Escape so that the result emitted by the close is caught.
        QSignalSpy results(bar, &FindBar::resultChanged);
        QTest::keyClick(edit(bar), Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        QTRY_VERIFY(!results.isEmpty());
        // The last result carries zero matches, the search that clears the highlight.
        QCOMPARE(results.last().first().value<QWebEngineFindTextResult>().numberOfMatches(), 0);
        QCOMPARE(bar->countText(), QString());

        // Opening again keeps the words and finds them again.
        bar->open();
        QCOMPARE(bar->text(), QStringLiteral("pear"));
        QTRY_COMPARE(bar->countText(), QStringLiteral("1 of 1"));
    }

    void newPageClosesBar()
    {
        FindBar *bar = openBar();
        QTest::keyClicks(edit(bar), QStringLiteral("apple"));
        QTRY_COMPARE(bar->countText(), QStringLiteral("1 of 4"));
        // The load is asynchronous, so the bar's closing is waited for.
        m_window->view->setHtml(QStringLiteral("<p>other</p>"));
        QTRY_VERIFY(!bar->isVisible());
    }

private:
    FindBar *openBar()
    {
        m_window->menu->action(QStringLiteral("Edit/FindInPage"))->trigger();
        FindBar *bar = FindBar::of(m_window->view);
        // QTRY_VERIFY returns without a value on failure, which cannot compile in a function
        // returning a pointer; inside the lambda a failure only leaves the lambda and is still
        // recorded.
        [&] { QTRY_VERIFY(bar->isVisible()); }();
        return bar;
    }
    static QLineEdit *edit(FindBar *bar) { return bar->findChild<QLineEdit *>(); }

    // Reset in cleanup, so each test gets its own window and find bar.
    std::unique_ptr<TestWindow> m_window;
};

KH_TEST_WEBAPP_MAIN(TestFindBar)
#include "tst_findbar.moc"
