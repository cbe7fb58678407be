// A long working day in fast motion: notifications from the service's page,
// tabs opened and closed, downloads restored from the store and removed,
// round after round, in the real main window. After a warm-up round the
// memory of the whole process tree and the number of live pop-ups, views,
// pages and page processes must come back to where they were; each round's
// figures are printed, so a slow leak shows as a steady climb.
//
//   bench_longday [rounds] [notifications per round] [ms between notifications]
//
// The defaults (5 rounds of 200 notifications, 40 tabs and 20 downloads)
// make 1,000 notifications, 200 tabs and 100 downloads after the warm-up.
// Exits with 1 when the growth exceeds 10 MiB, the first burst of pop-ups
// leaves more than 30 MiB over idle, or a count does not return.
#include "bridge/webscriptextension.h"
#include "downloads/downloaditemstore.h"
#include "downloads/downloadmanager.h"
#include "downloads/downloadmodel.h"
#include "measure.h"
#include "notify/popup.h"
#include "pageserver.h"
#include "settings/settings.h"
#include "shell/mainwindow.h"
#include "shell/tabwidget.h"
#include "shell/webview.h"
#include "webtest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QTimer>
#include <cstdio>
#include <malloc.h>

// Qt's hooks for tools that follow objects (declared in a private header).
extern "C" Q_CORE_EXPORT quintptr qtHookData[];

namespace
{

constexpr int DefaultRounds = 5;
constexpr int DefaultNotifications = 200;
constexpr int DefaultIntervalMs = 300;
constexpr int TabsPerRound = 40;
constexpr int DownloadsPerRound = 20;
constexpr double GrowthBudgetMiB = 10.0;
constexpr double BurstBudgetMiB = 30.0;
// Pages and processes end a little after their windows close.
constexpr int SettleMs = 3000;

// Live QObjects counted through Qt's object hooks, from before the idle figure.
constexpr int AddQObjectHook = 3;
constexpr int RemoveQObjectHook = 4;
qint64 liveObjects = 0;
void objectAdded(QObject *) { ++liveObjects; }
void objectRemoved(QObject *) { --liveObjects; }

// The page's extension on a clock that moves on with every call, so that the
// rate limit lets each notification through however fast they come.
class SteppingExtension : public WebScriptExtension
{
public:
    using WebScriptExtension::WebScriptExtension;
    void notify(const QString &text)
    {
        m_now += std::chrono::milliseconds(NotificationIntervalMs);
        showNotification(text);
    }

protected:
    Clock::time_point currentTime() const override { return m_now; }

private:
    Clock::time_point m_now = Clock::now() + std::chrono::seconds(60);
};

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

template <typename Condition> bool waitUntil(Condition condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

int visiblePopups()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *popup = qobject_cast<Popup *>(widget); popup && popup->isVisible())
            ++count;
    }
    return count;
}

// The engine's processes among these.
int engineProcesses(const QList<qint64> &tree)
{
    int count = 0;
    for (qint64 pid : tree) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("QtWebEngineProc"))
            ++count;
    }
    return count;
}

// Summed over the tree, in KiB.
qint64 treeKiB(const QList<qint64> &tree, const char *field)
{
    qint64 total = 0;
    for (qint64 pid : tree)
        total += Measure::rollupKiB(pid, field);
    return total;
}

struct Census {
    qint64 pssKiB = 0;
    qint64 ownPssKiB = 0; // of the client's own process, without the engine's
    qint64 writtenKiB = 0;
    int popups = 0; // alive, shown or kept ready
    int views = 0;
    int pages = 0;
    int processes = 0;
    qint64 heapKiB = 0; // the C library's heap in use by this process
    qint64 objects = 0;

    bool sameCounts(const Census &other) const
    {
        return popups == other.popups && views == other.views && pages == other.pages && processes == other.processes;
    }
};

// Where the client's own process keeps what it wrote, by kind of mapping, in KiB.
QString ownWrittenByKind()
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    QMap<QByteArray, qint64> kinds;
    QByteArray kind;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields.at(0).contains('-') && !line.endsWith(':')) {
            const QByteArray name = fields.size() >= 6 ? fields.at(5) : QByteArray("anon");
            kind = name.startsWith('[') ? name : name.startsWith("/memfd") || name.startsWith("/dev/shm") ? "shm"
                : name == "anon" ? name : "file";
        } else if (line.startsWith("Private_Dirty:")) {
            kinds[kind] += fields.value(1).toLongLong();
        }
    }
    QString text;
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
        text += QStringLiteral(" %1 %2").arg(QString::fromLatin1(it.key())).arg(it.value() / 1024.0, 0, 'f', 1);
    return text;
}

Census takeCensus()
{
    Census census;
    QSet<QWebEnginePage *> pages;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (qobject_cast<Popup *>(widget))
            ++census.popups;
        if (auto *view = qobject_cast<QWebEngineView *>(widget)) {
            ++census.views;
            if (view->page())
                pages.insert(view->page());
        }
    }
    for (QWebEnginePage *page : qApp->findChildren<QWebEnginePage *>())
        pages.insert(page);
    census.pages = pages.size();
    const QList<qint64> tree = Measure::processTree();
    census.processes = engineProcesses(tree);
    census.pssKiB = treeKiB(tree, "Pss");
    // Memory that only the tree has written (private dirty pages: heaps, the
    // engine's data). Unlike PSS it does not move when other programs on the
    // machine map the same libraries.
    census.writtenKiB = treeKiB(tree, "Private_Dirty");
    census.ownPssKiB = Measure::rollupKiB(QCoreApplication::applicationPid(), "Pss");
    census.heapKiB = qint64(mallinfo2().uordblks / 1024);
    census.objects = liveObjects;
    return census;
}

void printCensus(const char *label, const Census &census, const Census &base)
{
    std::printf("  %-22s PSS %7.1f MiB (%+6.1f; own process %+6.1f), written %7.1f MiB (%+6.1f)  pop-ups %d  "
                "views %d  pages %d  engine processes %d  heap in use %+.1f MiB  objects %+lld\n",
                label, census.pssKiB / 1024.0, (census.pssKiB - base.pssKiB) / 1024.0,
                (census.ownPssKiB - base.ownPssKiB) / 1024.0, census.writtenKiB / 1024.0,
                (census.writtenKiB - base.writtenKiB) / 1024.0, census.popups, census.views, census.pages,
                census.processes, (census.heapKiB - base.heapKiB) / 1024.0, census.objects - base.objects);
    std::printf("  %-22s own process written by kind (MiB):%s\n", "", qPrintable(ownWrittenByKind()));
    std::fflush(stdout);
}

bool notifications(SteppingExtension &extension, int count, int intervalMs, int round)
{
    for (int i = 0; i < count; ++i) {
        extension.notify(QStringLiteral("{\"icon\":\"\",\"title\":\"Alice:Comment %1.%2\",\"content\":\"\","
                                        "\"id\":\"m-%1-%2\"}")
                             .arg(round)
                             .arg(i));
        settle(intervalMs);
    }
    // The last one closes by itself.
    return waitUntil([] { return visiblePopups() == 0; }, Popup::LifeTimeMs + 5000);
}

bool tabs(TabWidget *tabWidget, int count)
{
    for (int i = 0; i < count; ++i) {
        WebView *view = tabWidget->createTab(true);
        if (!view)
            return false;
        QEventLoop loop;
        QObject::connect(view, &QWebEngineView::loadFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        loop.exec();
        tabWidget->closeTab(tabWidget->indexOf(view));
    }
    return tabWidget->count() == 1;
}

bool downloads(const QString &folder, int count, int round)
{
    QSqlDatabase::database().transaction();
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("report %1-%2.pdf").arg(round).arg(i);
        QFile file(folder + QLatin1Char('/') + name);
        file.open(QIODevice::WriteOnly);
        file.write("%PDF-1.4\n");
        DownloadRecord record;
        record.filekey = QStringLiteral("5f1c0a7e2b9d%1x%2").arg(round).arg(i, 4, 10, QLatin1Char('0'));
        record.filename = name;
        record.url = QStringLiteral("http://127.0.0.1/download/x?filekey=") + record.filekey;
        record.location = file.fileName();
        record.filesize = QStringLiteral("9 B-Download Completed");
        insertDownload(record);
    }
    QSqlDatabase::database().commit();
    auto *manager = new DownloadManager([](const QString &) {});
    manager->show();
    QCoreApplication::processEvents();
    const bool restored = manager->model()->rowCount() == count;
    manager->cleanup();
    const bool removed = manager->model()->rowCount() == 0 && readAllDownloads().isEmpty();
    delete manager;
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        QFile::remove(folder + QLatin1Char('/') + name);
    return restored && removed;
}

} // namespace

int main(int argc, char **argv)
{
    TestEnvironment environment;
    const int servicePort = environment.reservePort("service");
    environment.setVariable("KESTRELHUB_SERVICE_URL", loopbackUrl(servicePort));
    WebApplication::prepareProcess();
    environment.freeze();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qtHookData[AddQObjectHook] = reinterpret_cast<quintptr>(&objectAdded);
    qtHookData[RemoveQObjectHook] = reinterpret_cast<quintptr>(&objectRemoved);
    WebApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : DefaultRounds;
    const int perRound = argc > 2 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : DefaultNotifications;
    const int intervalMs = argc > 3 ? qMax(0, QString::fromLocal8Bit(argv[3]).toInt()) : DefaultIntervalMs;

    PageServer service;
    if (!service.start(servicePort))
        return 2;
    service.setPage(QStringLiteral("/projects"), WebTest::ServicePage);
    writeSetting(Keys::IsCheckTabs, true);
    app.initialize();
    MainWindow *window = app.newMainWindow();
    window->show();
    window->loadHomePage();
    QWebEnginePage *page = window->currentWebView()->page();
    if (!WebTest::waitForBridge(page, 30000)) {
        std::fprintf(stderr, "the page never got the client's objects\n");
        return 2;
    }
    const QString folder = environment.root() + QLatin1String("/stored");
    QDir().mkpath(folder);
    SteppingExtension extension(page);

    settle(SettleMs);
    const Census idle = takeCensus();
    std::printf("long day: %d rounds of %d notifications (every %d ms), %d tabs, %d downloads\n", rounds, perRound,
                intervalMs, TabsPerRound, DownloadsPerRound);
    printCensus("idle", idle, idle);

    bool ok = true;
    Census base;
    // Where the first burst of pop-ups, from idle, leaves the client once all have closed.
    qint64 burstKiB = 0;
    QElapsedTimer clock;
    for (int round = 0; round <= rounds; ++round) {
        clock.restart();
        ok = notifications(extension, perRound, intervalMs, round) && ok;
        settle(SettleMs);
        const Census afterBurst = takeCensus();
        if (round == 0)
            burstKiB = afterBurst.pssKiB - idle.pssKiB;
        ok = tabs(window->tabWidget(), TabsPerRound) && ok;
        settle(SettleMs);
        const Census afterTabs = takeCensus();
        ok = downloads(folder, DownloadsPerRound, round) && ok;
        settle(SettleMs);
        const Census census = takeCensus();
        const QByteArray label = round == 0 ? QByteArray("warm-up") : "round " + QByteArray::number(round);
        printCensus(QByteArray(label + " after pop-ups").constData(), afterBurst, idle);
        printCensus(QByteArray(label + " after tabs").constData(), afterTabs, idle);
        printCensus(QByteArray(label + " (" + QByteArray::number(clock.elapsed() / 1000) + " s)").constData(), census,
                    idle);
        if (round == 0)
            base = census;
    }
    const Census last = takeCensus();
    const double growthMiB = (last.pssKiB - base.pssKiB) / 1024.0;
    const double burstMiB = burstKiB / 1024.0;
    const bool countsBack = last.sameCounts(base);
    std::printf("  growth after the warm-up: %+.1f MiB (need <= %.0f; written %+.1f); after the first burst %+.1f MiB "
                "over idle (need <= %.0f); at the end %+.1f MiB over idle (written %+.1f); counts %s\n",
                growthMiB, GrowthBudgetMiB, (last.writtenKiB - base.writtenKiB) / 1024.0, burstMiB, BurstBudgetMiB,
                (last.pssKiB - idle.pssKiB) / 1024.0, (last.writtenKiB - idle.writtenKiB) / 1024.0,
                countsBack ? "back" : "NOT back");
    ok = ok && growthMiB <= GrowthBudgetMiB && burstMiB <= BurstBudgetMiB && countsBack;
    std::printf("  %s\n", ok ? "met" : "NOT met");
    return ok ? 0 : 1;
}
