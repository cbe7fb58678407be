/*
 * Tests the quick-action feature against a PageServer that plays /api/projects on the port that
 * prepareEnvironment gives as the service URL. TasklistManager fetches that page, sorts the
 * projects and appends its fixed command rows to its model. TasklistSideBar shows that model in a
 * tree under a search field that filters it, labels the rows with shortcuts and emits runScript
 * with a PageScripts call when a row is run. Most tests call fill first, which serves a list built
 * by projectsJson and waits for exactly one request, and only then build the window on the
 * manager.
 */
#include "bridge/pagescripts.h"
#include "pageserver.h"
#include "quickaction/tasklistfiltermodel.h"
#include "quickaction/tasklistmanager.h"
#include "quickaction/tasklistmodel.h"
#include "quickaction/tasklistsidebar.h"
#include "quickaction/tasklisttreeview.h"
#include "settings/endpoints.h"
#include "testenvironment.h"

#include <QLineEdit>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QScreen>

// Lets TasklistItem pointers be held in a QVariant through the meta-type system.
Q_DECLARE_METATYPE(TasklistItem *)

namespace
{

// Builds a project array in which the id is "p" plus the input index, only the first entry is
// starred and unreadCount equals the index. For {"beta","alpha"}, beta gets _id p0, isStar true
// and unreadCount 0, and alpha gets p1, false and 1. Names are inserted without escaping, so they
// must not contain quotes or backslashes.
QByteArray projectsJson(const QStringList &names)
{
    QByteArray json = "[";
    for (int i = 0; i < names.size(); ++i)
        json += QStringLiteral("{\"_id\":\"p%1\",\"name\":\"%2\",\"isStar\":%3,\"unreadCount\":%1},")
                    .arg(i)
                    .arg(names[i], i == 0 ? QStringLiteral("true") : QStringLiteral("false"))
                    .toUtf8();
    return json + "]";
}

// Every model row in model order, the hidden ones included.
QStringList names(const TasklistModel *model)
{
    QStringList list;
    for (int row = 0; row < model->rowCount(); ++row)
        list << model->itemAt(row)->name;
    return list;
}

// Only the rows the tree shows after filtering, in their shown order.
QStringList visibleNames(const TasklistTreeView *tree)
{
    QStringList list;
    for (int row = 0; row < tree->visibleRowCount(); ++row)
        list << tree->visibleItem(row)->name;
    return list;
}

// The shortcut text of each shown row; an empty string means the row has no label.
QStringList labels(const TasklistTreeView *tree)
{
    QStringList list;
    for (int row = 0; row < tree->visibleRowCount(); ++row)
        list << tree->visibleItem(row)->shortcut;
    return list;
}

} // namespace

// The project list feed and the quick-action window, against a local server
// that plays the project API.
class TestQuickAction : public QObject
{
    Q_OBJECT

private:
    PageServer m_server;

    void serve(const QByteArray &body) { m_server.setPage(QStringLiteral("/api/projects"), body, "application/json"); }
    void serveNothing() { m_server.removePage(QStringLiteral("/api/projects")); } // 404

    // Fetches once and waits until the answer is handled.
    bool fetch(TasklistManager &manager)
    {
        QNetworkAccessManager *network = manager.findChild<QNetworkAccessManager *>();
        const int before = m_server.requests().size();
        manager.fetch();
        // When no network manager existed before the call, it is looked up again after fetch() for
        // a manager that creates one while fetching. The spy is still attached in time, because
        // the reply can only finish once the event loop runs inside wait().
        if (!network)
            network = manager.findChild<QNetworkAccessManager *>();
        QSignalSpy finished(network, &QNetworkAccessManager::finished);
        return finished.wait(10000) && m_server.requests().size() == before + 1;
    }

    // A manager filled with these projects and the commands.
    bool fill(TasklistManager &manager, const QStringList &projects)
    {
        serve(projectsJson(projects));
        return fetch(manager);
    }

public:
    static void prepareEnvironment(TestEnvironment &environment)
    {
        // The port reserved here under "service" is the same one that initTestCase starts the page
        // server on, so the manager's requests reach m_server.
        environment.setVariable(Endpoints::ServiceUrlVariable, loopbackUrl(environment.reservePort("service")));
    }

private slots:
    void initTestCase()
    {
        // QSignalSpy can record the QNetworkReply* argument of QNetworkAccessManager::finished
        // only once that type is registered.
        qRegisterMetaType<QNetworkReply *>();
        QVERIFY(m_server.start(TestEnvironment::reservedPort("service")));
    }

    void requestAddress_data()
    {
        QTest::addColumn<QString>("homePage");
        QTest::addColumn<QString>("request");
        // Rows show that each "/projects" becomes "/api/projects", that the match is
        // case-sensitive, and that a page without the segment gives an empty string.
        QTest::newRow("service") << "https://app.example/projects"
                                 << "https://app.example/api/projects";
        QTest::newRow("every occurrence") << "https://a.example/projects/x/projects"
                                          << "https://a.example/api/projects/x/api/projects";
        QTest::newRow("case-sensitive") << "https://a.example/Projects"
                                        << "";
        QTest::newRow("no projects page") << "https://a.example/home"
                                          << "";
    }

    void requestAddress()
    {
        QFETCH(QString, homePage);
        QFETCH(QString, request);
        QCOMPARE(TasklistManager::projectApiUrl(homePage), request);
    }

    // Input order is beta, alpha, Alpha. Ordering by UTF-16 code units puts 'A' (0x41) before 'a'
    // (0x61), which gives Alpha, alpha, beta. beta keeps id p0 and the star from being first in
    // the input, and Alpha keeps unreadCount 2 from index 2. Row 3 is the first command: it has an
    // empty id and "/addtask" as its command.
    void projectsSortedByCodeUnitsThenCommands()
    {
        TasklistManager manager;
        QSignalSpy completed(&manager, &TasklistManager::downloadcompleted);
        QVERIFY(fill(manager, {QStringLiteral("beta"), QStringLiteral("alpha"), QStringLiteral("Alpha")}));
        QCOMPARE(completed.count(), 1);
        QCOMPARE(names(manager.model()), QStringList({"Alpha", "alpha", "beta"}) + TasklistManager::commands());
        const TasklistItem *beta = manager.model()->itemAt(2);
        QCOMPARE(beta->id, QStringLiteral("p0"));
        QVERIFY(beta->isStar);
        QCOMPARE(manager.model()->itemAt(0)->unreadCount, 2);
        const TasklistItem *command = manager.model()->itemAt(3);
        QVERIFY(command->id.isEmpty());
        QCOMPARE(command->command, QStringLiteral("/addtask"));

        // A refresh replaces the list; the commands are never there twice.
        QVERIFY(fill(manager, {QStringLiteral("gamma")}));
        QCOMPARE(names(manager.model()), QStringList({"gamma"}) + TasklistManager::commands());
    }

    void unusableAnswersKeepTheList_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("served");
        QTest::newRow("empty array") << QByteArray("[]") << true;
        QTest::newRow("broken JSON") << QByteArray("[{\"_id\":\"x\",\"name\":\"Half") << true;
        QTest::newRow("error status") << QByteArray() << false;
    }

    void unusableAnswersKeepTheList()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, served);
        TasklistManager manager;
        QSignalSpy completed(&manager, &TasklistManager::downloadcompleted);
        // An empty list gets just the commands.
        if (served) {
            serve(body);
        } else {
            serveNothing();
            manager.fetch();
            QVERIFY(completed.wait(10000));
        }
        if (served)
            QVERIFY(fetch(manager));
        QCOMPARE(names(manager.model()), TasklistManager::commands());

        // A list in place stays as it was, and nothing is announced.
        QVERIFY(fill(manager, {QStringLiteral("kept")}));
        // Taken after fill, so the final comparison counts only what the unusable answer
        // announces.
        const int announced = completed.count();
        if (served) {
            serve(body);
            QVERIFY(fetch(manager));
        } else {
            serveNothing();
            // No downloadcompleted is expected here, so the end of the reply is waited for on the
            // network manager, with the spy attached before fetch() runs.
            QNetworkAccessManager *network = manager.findChild<QNetworkAccessManager *>();
            QSignalSpy finished(network, &QNetworkAccessManager::finished);
            manager.fetch();
            QVERIFY(finished.wait(10000));
        }
        QCOMPARE(names(manager.model()), QStringList({"kept"}) + TasklistManager::commands());
        QCOMPARE(completed.count(), announced);
    }

    void sessionJarStaysTheApplications()
    {
        QNetworkCookieJar jar;
        QNetworkCookie session(Endpoints::SessionCookieName, "s3cret");
        session.setDomain(QStringLiteral("127.0.0.1"));
        session.setPath(QStringLiteral("/"));
        jar.insertCookie(session);
        // The manager gets the jar through a function on each use instead of owning it.
        TasklistManager manager(nullptr, [&jar] { return &jar; });
        serve(projectsJson({QStringLiteral("a")}));
        QVERIFY(fetch(manager));
        // The application keeps owning its jar.
        QCOMPARE(jar.parent(), nullptr);
        // One project plus the nine commands gives 10 rows.
        QCOMPARE(manager.model()->rowCount(), 10);
    }

    void filterMatchesShownNamesLiterally_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("visible");
        // The match is a case-insensitive substring test on shown names, commands included;
        // results follow model order, so "Paddle (v2)*" ('P') comes before "ROADMAP ADDENDA"
        // ('R').
        QTest::newRow("add") << "add"
                             << QStringList{"Paddle (v2)*", "ROADMAP ADDENDA", "/addtask", "/addmeeting", "/addpost"};
        QTest::newRow("upper case") << "ALPHA" << QStringList{"alpha"};
        QTest::newRow("pattern characters") << "(v2)*" << QStringList{"Paddle (v2)*"};
        // The dot has no wildcard meaning, and "(v2)*" above is matched as plain text.
        QTest::newRow("dot is a dot") << "a.b" << QStringList{};
        QTest::newRow("pinyin not consulted") << "shichang" << QStringList{};
        QTest::newRow("chinese") << "市场" << QStringList{"市场推广"};
        QTest::newRow("slash") << "/me" << QStringList{"/me"};
    }

    void filterMatchesShownNamesLiterally()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, visible);
        TasklistManager manager;
        serve("[{\"_id\":\"1\",\"name\":\"alpha\"},{\"_id\":\"2\",\"name\":\"Paddle "
              "(v2)*\"},{\"_id\":\"3\",\"name\":\"ROADMAP ADDENDA\"},"
              "{\"_id\":\"4\",\"name\":\"市场推广\",\"pinyin\":\"shichangtuiguang\"}]");
        QVERIFY(fetch(manager));
        TasklistSideBar window(&manager);
        window.searchField()->setText(text);
        QCOMPARE(visibleNames(window.tree()), visible);
        window.searchField()->clear();
        // Clearing the field shows every model row again.
        QCOMPARE(window.tree()->visibleRowCount(), manager.model()->rowCount());
    }

    void windowHeightFollowsVisibleRows_data()
    {
        QTest::addColumn<int>("projects");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("height");
        // The height is 80 plus 50 per shown row, capped at 480: three rows give 80 + 3 × 50 =
        // 230, twenty rows would give 1080 and are capped, and no rows leave 80. The trailing
        // space in "project " keeps the "/project" command out of the match.
        QTest::newRow("three rows") << 3 << "project " << 230;
        QTest::newRow("twenty rows") << 20 << "project " << 480;
        QTest::newRow("none") << 3 << "nothing like it" << 80;
    }

    void windowHeightFollowsVisibleRows()
    {
        QFETCH(int, projects);
        QFETCH(QString, text);
        QFETCH(int, height);
        QStringList list;
        for (int i = 0; i < projects; ++i)
            list << QStringLiteral("Project %1").arg(i, 2, 10, QLatin1Char('0'));
        TasklistManager manager;
        QVERIFY(fill(manager, list));
        TasklistSideBar window(&manager);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Before it is shown, the window is 620 × 480 and centred on the primary screen.
        QCOMPARE(window.geometry(), QRect((screen.width() - 620) / 2, (screen.height() - 480) / 2, 620, 480));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.searchField()->setText(text);
        // QTRY because the height can change after the text, not within the same call.
        QTRY_COMPARE(window.height(), height);
        QCOMPARE(window.width(), 620);
    }

    void labelsAfterDownFromTheSearchField()
    {
        TasklistManager manager;
        // Two projects and nine commands give 11 rows, so the tenth row is past Alt+9 and gets no
        // label.
        QVERIFY(fill(manager, {QStringLiteral("one"), QStringLiteral("two")}));
        TasklistSideBar window(&manager);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Before any choice the first nine rows carry Alt+1 ... Alt+9.
        QCOMPARE(labels(window.tree()).mid(0, 10),
                 QStringList({"Alt+1", "Alt+2", "Alt+3", "Alt+4", "Alt+5", "Alt+6", "Alt+7", "Alt+8", "Alt+9", ""}));

        window.searchField()->setFocus();
        QVERIFY(!window.tree()->currentIndex().isValid());
        QTest::keyClick(window.searchField(), Qt::Key_Down);
        // Down in the empty field chooses row 0 and hands focus to the tree.
        QCOMPARE(window.tree()->currentIndex().row(), 0);
        QCOMPARE(window.focusWidget(), window.tree());
        QVERIFY(window.tree()->selectionModel()->isRowSelected(0, QModelIndex()));
        // The labels follow at the next relabelling, not at once.
        QCOMPARE(labels(window.tree()).mid(0, 4), QStringList({"Alt+1", "Alt+2", "Alt+3", "Alt+4"}));
        window.tree()->setSortcut();
        // After relabelling, the current row shows "Enter" and the others keep Alt plus their
        // position.
        QCOMPARE(labels(window.tree()).mid(0, 4), QStringList({"Enter", "Alt+2", "Alt+3", "Alt+4"}));

        // Up in the field moves the choice up, again without relabelling.
        QTest::keyClick(window.tree(), Qt::Key_Down);
        window.searchField()->setFocus();
        QTest::keyClick(window.searchField(), Qt::Key_Up);
        QCOMPARE(window.tree()->currentIndex().row(), 0);
        QCOMPARE(window.focusWidget(), window.tree());
        // Down in the tree moved the choice to row 1 and relabelled at once; Up in the field then
        // moved the choice back to row 0 but left "Enter" on row 1.
        QCOMPARE(labels(window.tree()).mid(0, 4), QStringList({"Alt+1", "Enter", "Alt+3", "Alt+4"}));
        window.tree()->setSortcut();
        QCOMPARE(labels(window.tree()).mid(0, 4), QStringList({"Enter", "Alt+2", "Alt+3", "Alt+4"}));

        // Down in the list moves the choice and the label along.
        QTest::keyClick(window.tree(), Qt::Key_Down);
        QCOMPARE(labels(window.tree()).mid(0, 4), QStringList({"Alt+1", "Enter", "Alt+3", "Alt+4"}));
        QCOMPARE(window.tree()->selectionModel()->selectedRows().size(), 1);

        // Filtering relabels the rows that remain.
        window.searchField()->setText(QStringLiteral("o"));
        QCOMPARE(visibleNames(window.tree()),
                 QStringList({"one", "two", "/uploadfile", "/addpost", "/project", "/inbox", "/conversation"}));
        // Filtering keeps the current row, "two", which still shows "Enter" at position 2 among
        // the seven shown rows.
        QCOMPARE(labels(window.tree()), QStringList({"Alt+1", "Enter", "Alt+3", "Alt+4", "Alt+5", "Alt+6", "Alt+7"}));
        QVERIFY(manager.model()->itemAt(2)->shortcut.isEmpty()); // "/addtask", now hidden
    }

    void altNumberRunsOnlyVisibleRows()
    {
        TasklistManager manager;
        // Red, Green and Blue get ids p0, p1 and p2 from their input order, while sorting shows
        // Blue, Green, Red.
        QVERIFY(fill(manager, {QStringLiteral("Zz Red"), QStringLiteral("Zz Green"), QStringLiteral("Zz Blue")}));
        TasklistSideBar window(&manager);
        QSignalSpy scripts(&window, &TasklistSideBar::runScript);
        window.activate();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.searchField()->setText(QStringLiteral("zz "));
        QCOMPARE(visibleNames(window.tree()), QStringList({"Zz Blue", "Zz Green", "Zz Red"}));

        // Alt+4 points past the three shown rows, so nothing runs and the window stays open.
        QTest::keyClick(&window, Qt::Key_4, Qt::AltModifier);
        QVERIFY(window.isVisible());
        QCOMPARE(scripts.count(), 0);

        QTest::keyClick(&window, Qt::Key_2, Qt::AltModifier);
        QCOMPARE(scripts.count(), 1);
        // Alt+2 runs the second shown row, "Zz Green", whose id is p1, and hides the window.
        QCOMPARE(scripts.at(0).at(0).toString(), PageScripts::enterProject(QStringLiteral("p1")));
        QVERIFY(window.isHidden());
    }

    void returnAndDoubleClickRunTheRow()
    {
        TasklistManager manager;
        QVERIFY(fill(manager, {QStringLiteral("Red"), QStringLiteral("Green")}));
        TasklistSideBar window(&manager);
        QSignalSpy scripts(&window, &TasklistSideBar::runScript);
        QSignalSpy forward(&window, &TasklistSideBar::showMainWindow);
        window.activate();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Typed into the field, chosen with Down, run with Return in the
        // list; Return in the field runs nothing, and keys typed in the list
        // stay there.
        QTest::keyClicks(window.searchField(), QStringLiteral("gre"));
        QCOMPARE(visibleNames(window.tree()), QStringList({"Green"}));
        QTest::keyClick(window.searchField(), Qt::Key_Return);
        QCOMPARE(scripts.count(), 0);
        QTest::keyClicks(window.tree(), QStringLiteral("x"));
        QCOMPARE(window.searchField()->text(), QStringLiteral("gre"));
        QCOMPARE(window.focusWidget(), window.tree());
        // Down in the field hands focus to the tree so that Return runs the chosen row there.
        QTest::keyClick(window.searchField(), Qt::Key_Down);
        QCOMPARE(window.focusWidget(), window.tree());
        QTest::keyClick(window.tree(), Qt::Key_Return);
        QCOMPARE(scripts.count(), 1);
        QCOMPARE(scripts.at(0).at(0).toString(), PageScripts::enterProject(QStringLiteral("p1")));
        // Running a project also asks for the main window exactly once.
        QCOMPARE(forward.count(), 1);
        QVERIFY(window.isHidden());

        window.activate();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.searchField()->setText(QStringLiteral("red"));
        const QRect row = window.tree()->visualRect(window.tree()->model()->index(0, 0));
        QTest::mouseDClick(window.tree()->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        QCOMPARE(scripts.count(), 2);
        // With "red" typed, the only shown row is Red, so double-clicking it enters p0.
        QCOMPARE(scripts.at(1).at(0).toString(), PageScripts::enterProject(QStringLiteral("p0")));
    }

    void emptyListRunsNothing()
    {
        // With no fetch the model is empty, so none of the four ways below has a row to run.
        TasklistManager manager; // the feed has not completed
        TasklistSideBar window(&manager);
        QSignalSpy scripts(&window, &TasklistSideBar::runScript);
        QSignalSpy forward(&window, &TasklistSideBar::showMainWindow);
        window.activate();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(window.tree(), Qt::Key_Return);
        QTest::keyClick(window.searchField(), Qt::Key_Return);
        QTest::keyClick(&window, Qt::Key_1, Qt::AltModifier);
        QTest::mouseDClick(window.tree()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QCOMPARE(scripts.count(), 0);
        QCOMPARE(forward.count(), 0);
        QVERIFY(window.isVisible());
    }

    void everyCommandSendsItsScript_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("script");
        QTest::newRow("addtask") << "/addtask"
                                 << "khClientHandlers.openAppCreator('task')";
        QTest::newRow("addmeeting") << "/addmeeting"
                                    << "khClientHandlers.openAppCreator('event')";
        QTest::newRow("uploadfile") << "/uploadfile"
                                    << "khClientHandlers.fileUpload()";
        QTest::newRow("addpost") << "/addpost"
                                 << "khClientHandlers.openAppCreator('post')";
        QTest::newRow("project") << "/project"
                                 << "khClientHandlers.enterProjects()";
        QTest::newRow("me") << "/me"
                            << "khClientHandlers.openNav('me')";
        QTest::newRow("calendar") << "/calendar"
                                  << "khClientHandlers.openNav('calendar')";
        QTest::newRow("inbox") << "/inbox"
                               << "khClientHandlers.openNav('inbox')";
        QTest::newRow("conversation") << "/conversation"
                                      << "khClientHandlers.openChatModal()";
    }

    void everyCommandSendsItsScript()
    {
        QFETCH(QString, command);
        QFETCH(QString, script);
        TasklistManager manager;
        // An empty project list makes the model rows exactly the commands, so a command's index in
        // commands() is also its model row.
        QVERIFY(fill(manager, {}));
        TasklistSideBar window(&manager);
        QSignalSpy scripts(&window, &TasklistSideBar::runScript);
        const int row = TasklistManager::commands().indexOf(command);
        QVERIFY(row >= 0);
        window.show();
        window.handleActionActivated(manager.model()->itemAt(row));
        QCOMPARE(scripts.count(), 1);
        QCOMPARE(scripts.at(0).at(0).toString(), script);
        QVERIFY(window.isHidden());
    }

    void projectIdArrivesAsOneLiteral()
    {
        TasklistManager manager;
        TasklistSideBar window(&manager);
        QSignalSpy scripts(&window, &TasklistSideBar::runScript);
        TasklistItem item;
        // The id holds a quote, a backslash, a newline and a closing call; the sent script must
        // equal PageScripts::enterProject of it, with no raw newline and ending in ')'.
        item.id = QStringLiteral("a'b\\c\n');alert(1);//");
        window.handleActionActivated(&item);
        QCOMPARE(scripts.count(), 1);
        const QString sent = scripts.at(0).at(0).toString();
        QCOMPARE(sent, PageScripts::enterProject(item.id));
        QVERIFY(!sent.contains(QLatin1Char('\n')));
        QVERIFY(sent.endsWith(QLatin1Char(')')));
        // A null item emits nothing.
        window.handleActionActivated(nullptr);
        QCOMPARE(scripts.count(), 1);
    }

    void shadowFadesOutward()
    {
        QList<int> alphas;
        for (int ring = 0; ring < 14; ++ring)
            alphas << TasklistSideBar::shadowAlpha(ring);
        // The alpha falls from 150 at the innermost ring to 0 at ring 9 and stays 0 beyond it.
        QCOMPARE(alphas, QList<int>({150, 100, 79, 63, 50, 38, 27, 17, 8, 0, 0, 0, 0, 0}));
    }
};

KH_TEST_MAIN(TestQuickAction)
#include "tst_quickaction.moc"
