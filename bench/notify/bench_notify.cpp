// From the page's WebExtensionWin10.showNotification call to the pop-up
// painted with its text, and what an open pop-up costs in memory. Runs the
// real main window and its page against a local service page; exits with 1
// when the median exceeds 150 ms.
#include "bridge/webscriptextension.h"
#include "measure.h"
#include "notify/popup.h"
#include "pageserver.h"
#include "popupshot.h"
#include "shell/mainwindow.h"
#include "shell/webview.h"
#include "webtest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int DefaultRuns = 15;
constexpr double BudgetMs = 150.0;
constexpr int PaintTimeoutMs = 5000;

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

Popup *openPopup()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *popup = qobject_cast<Popup *>(widget); popup && popup->isVisible())
            return popup;
    }
    return nullptr;
}

// Watches the pop-up's render widget: each frame it paints is checked for text.
class PaintWatcher : public QObject
{
public:
    explicit PaintWatcher(Popup *popup) : m_popup(popup) {}
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            // Checked after the frame is on the widget.
            QTimer::singleShot(0, this, [this] {
                if (!painted && m_popup && popupShowsTitle(m_popup))
                    painted = true;
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<Popup> m_popup;
};

struct Sample {
    double constructedMs = -1;
    double paintedMs = -1;
};

Sample measureOne(QWebEnginePage *page, int run)
{
    Sample sample;
    QElapsedTimer timer;
    timer.start();
    page->runJavaScript(QStringLiteral("WebExtensionWin10.showNotification(JSON.stringify("
                                       "{icon: '', title: 'Alice:Comment %1', content: '', id: 'r%1'}))")
                            .arg(run));
    Popup *popup = nullptr;
    while (!(popup = openPopup()) && timer.elapsed() < PaintTimeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    if (!popup)
        return sample;
    sample.constructedMs = timer.nsecsElapsed() / 1e6;

    PaintWatcher watcher(popup);
    QPointer<QWidget> target;
    while (!watcher.painted && timer.elapsed() < PaintTimeoutMs) {
        // The render widget exists once the page has its first frame.
        if (!target && popup->focusProxy()) {
            target = popup->focusProxy();
            target->installEventFilter(&watcher);
            target->update();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    if (watcher.painted)
        sample.paintedMs = timer.nsecsElapsed() / 1e6;
    return sample;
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
    WebApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : DefaultRuns;

    PageServer service;
    if (!service.start(servicePort))
        return 2;
    service.setPage(QStringLiteral("/projects"), WebTest::ServicePage);
    app.initialize();
    MainWindow *window = app.newMainWindow();
    window->loadHomePage();
    QWebEnginePage *page = window->currentWebView()->page();
    if (!WebTest::waitForBridge(page, 30000)) {
        std::fprintf(stderr, "the page never got the client's objects\n");
        return 2;
    }
    // Long enough for the engine's helper processes to have started.
    settle(3000);
    const qint64 withoutPopup = Measure::processTreePssKiB();

    // The first pop-up also starts the pop-ups' profile; it is reported apart.
    // Memory is read while it is open, before the next pop-up is made ready,
    // and again once it has closed and the ready one waits.
    const Sample first = measureOne(page, 0);
    settle(500);
    const qint64 withPopup = Measure::processTreePssKiB();
    if (Popup *popup = openPopup())
        popup->close();
    settle(WebScriptExtension::NotificationIntervalMs + 1000);
    const qint64 withReadyPopup = Measure::processTreePssKiB();

    QList<double> constructed;
    QList<double> painted;
    int failures = 0;
    for (int run = 1; run <= runs; ++run) {
        const Sample sample = measureOne(page, run);
        if (sample.paintedMs < 0) {
            ++failures;
        } else {
            constructed << sample.constructedMs;
            painted << sample.paintedMs;
        }
        if (Popup *popup = openPopup())
            popup->close();
        settle(WebScriptExtension::NotificationIntervalMs + 100);
    }

    std::printf("notification pop-up, %d runs (%d without a painted title)\n", runs, failures);
    std::printf("  first pop-up of the session: created %.1f ms, painted with text %.1f ms\n", first.constructedMs,
                first.paintedMs);
    if (!painted.isEmpty()) {
        std::printf("  showNotification -> pop-up created:          median %.1f ms\n", Measure::median(constructed));
        std::printf("  showNotification -> painted with its text:   median %.1f ms (min %.1f, max %.1f)\n",
                    Measure::median(painted), *std::min_element(painted.cbegin(), painted.cend()),
                    *std::max_element(painted.cbegin(), painted.cend()));
    }
    std::printf("  memory (PSS of the process tree): %lld KiB before any pop-up, %lld KiB with one open "
                "(+%lld KiB), %lld KiB with none open and one kept ready (+%lld KiB)\n",
                withoutPopup, withPopup, withPopup - withoutPopup, withReadyPopup, withReadyPopup - withoutPopup);
    const bool withinBudget = !painted.isEmpty() && failures == 0 && Measure::median(painted) <= BudgetMs;
    std::printf("  budget %.0f ms: %s\n", BudgetMs, withinBudget ? "met" : "NOT met");
    return withinBudget ? 0 : 1;
}
