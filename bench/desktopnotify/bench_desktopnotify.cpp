// Messages through the desktop's notification service: from the page's
// WebExtensionWin10.showNotification call to the service receiving Notify
// (the first of the session included), and what messages shown that way cost
// in memory. The service is a stand-in in a child process on a bus of the
// benchmark's own. Exits with 1 when a target is missed: a median above
// 20 ms, more than 1 MiB for one message, or more than 5 MiB above idle
// after 1,000.
#include "measure.h"
#include "pageserver.h"
#include "privatebus.h"
#include "bridge/webscriptextension.h"
#include "settings/settings.h"
#include "shell/mainwindow.h"
#include "shell/webview.h"
#include "standinnotifications.h"
#include "webtest.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace
{

constexpr int DefaultRuns = 15;
constexpr double BudgetMs = 20.0;
constexpr qint64 OneMessageBudgetKiB = 1024;
constexpr qint64 ThousandBudgetKiB = 5 * 1024;
constexpr int ManyMessages = 1000;
constexpr int AnswerTimeoutMs = 10000;
constexpr char StandInArgument[] = "--stand-in";

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One clock for both processes.
qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The child: the stand-in service, printing when each call arrived (the same
// monotonic clock as the parent's).
int runStandIn(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    StandInNotifications service(QDBusConnection::sessionBus());
    service.onCall = [](const StandInNotifications::Call &) {
        std::printf("%lld\n", monotonicNs());
        std::fflush(stdout);
    };
    if (!service.start())
        return 2;
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

// Reads the next arrival time the stand-in prints; -1 after the timeout.
qint64 nextArrival(QProcess *standIn)
{
    QElapsedTimer waited;
    waited.start();
    while (!standIn->canReadLine() && waited.elapsed() < AnswerTimeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return standIn->canReadLine() ? standIn->readLine().trimmed().toLongLong() : -1;
}

// The client's processes, without the stand-in service it started.
qint64 treePssKiB(const QProcess &standIn)
{
    return Measure::processTreePssKiB() - Measure::rollupKiB(standIn.processId(), "Pss");
}

// The client's own process: messages through the service start no other
// (the engine's processes only add their own noise to the tree's figure).
qint64 clientPssKiB()
{
    return Measure::rollupKiB(QCoreApplication::applicationPid(), "Pss");
}

// Once the engine has finished starting up (its caches, its GPU thread):
// two readings a second apart within a quarter MiB.
qint64 settledClientPssKiB()
{
    constexpr qint64 StableKiB = 256;
    qint64 last = clientPssKiB();
    for (int i = 0; i < 60; ++i) {
        settle(1000);
        const qint64 now = clientPssKiB();
        if (qAbs(now - last) <= StableKiB)
            return now;
        last = now;
    }
    return last;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], StandInArgument) == 0)
        return runStandIn(argc, argv);

    TestEnvironment environment;
    PrivateBus bus;
    if (!bus.isRunning())
        return 2;
    // Before the application object: the client reaches the service there.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    WebApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : DefaultRuns;
    writeSetting(Keys::ShowMessagesAs, QStringLiteral("desktop"));

    QProcess standIn;
    standIn.start(QCoreApplication::applicationFilePath(), {QLatin1String(StandInArgument)});
    if (!standIn.waitForStarted(5000) || !standIn.waitForReadyRead(10000) || standIn.readLine().trimmed() != "ready")
        return 2;

    PageServer service;
    if (!service.start())
        return 2;
    service.setPage(QStringLiteral("/projects"), WebTest::ServicePage);
    qputenv("KESTRELHUB_SERVICE_URL", service.baseUrl().toUtf8());
    app.initialize();
    MainWindow *window = app.newMainWindow();
    window->loadHomePage();
    QWebEnginePage *page = window->currentWebView()->page();
    if (!WebTest::waitForBridge(page, 30000)) {
        std::fprintf(stderr, "the page never got the client's objects\n");
        return 2;
    }
    // As the client's delayed start-up step does, a few seconds after start.
    app.desktopNotifications();
    const qint64 idle = settledClientPssKiB();
    const qint64 idleTree = treePssKiB(standIn);

    QList<double> latencies;
    int failures = 0;
    qint64 afterOne = 0;
    for (int run = 0; run < runs; ++run) {
        const qint64 sent = monotonicNs();
        page->runJavaScript(QStringLiteral("WebExtensionWin10.showNotification(JSON.stringify("
                                           "{icon: '', title: 'Alice:Comment %1', content: '', id: 'r%1'}))")
                                .arg(run));
        const qint64 arrived = nextArrival(&standIn);
        if (arrived < 0)
            ++failures;
        else
            latencies << (arrived - sent) / 1e6;
        if (run == 0) {
            settle(500);
            afterOne = clientPssKiB();
        }
        settle(WebScriptExtension::NotificationIntervalMs + 100);
    }
    settle(1000);
    const qint64 afterRuns = clientPssKiB();

    // The rate limit lets the page send one a second and a half; the path
    // behind it takes the thousand at once.
    for (int i = 0; i < ManyMessages; ++i)
        app.showDesktopNotification({QStringLiteral("m%1").arg(i), QString(), QStringLiteral("Bob:Message %1").arg(i),
                                     QString(), QImage(), false});
    int arrivedMany = 0;
    while (arrivedMany < ManyMessages && nextArrival(&standIn) >= 0)
        ++arrivedMany;
    settle(2000);
    const qint64 afterMany = clientPssKiB();
    const qint64 afterManyTree = treePssKiB(standIn);

    standIn.terminate();
    standIn.waitForFinished(5000);

    std::printf("messages through the notification service, %d runs (%d unanswered)\n", runs, failures);
    if (!latencies.isEmpty()) {
        std::printf("  showNotification -> service receives Notify: first %.2f ms, median %.2f ms (min %.2f, max "
                    "%.2f)\n",
                    latencies.first(), Measure::median(latencies),
                    *std::min_element(latencies.cbegin(), latencies.cend()),
                    *std::max_element(latencies.cbegin(), latencies.cend()));
    }
    std::printf("  memory (PSS of the client's process): idle %lld KiB, after one message %+lld KiB, after %d runs "
                "%+lld KiB, after %d more %+lld KiB (%d received)\n",
                idle, afterOne - idle, runs, afterRuns - idle, ManyMessages, afterMany - idle, arrivedMany);
    std::printf("  memory (PSS of the process tree, engine processes included): idle %lld KiB, at the end %+lld KiB\n",
                idleTree, afterManyTree - idleTree);
    const bool met = failures == 0 && !latencies.isEmpty() && Measure::median(latencies) <= BudgetMs &&
                     afterOne - idle <= OneMessageBudgetKiB && afterMany - idle <= ThousandBudgetKiB &&
                     arrivedMany == ManyMessages;
    std::printf("  targets (median %.0f ms, %lld KiB for one, %lld KiB after %d): %s\n", BudgetMs, OneMessageBudgetKiB,
                ThousandBudgetKiB, ManyMessages, met ? "met" : "NOT met");
    return met ? 0 : 1;
}
