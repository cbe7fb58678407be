// Opening a tab with Ctrl+T until its view exists and its load has started,
// what each extra tab costs in memory, and whether background tabs slow down
// typing in the current one. Runs the real window in tabs-only mode against
// a local page, beside a bare engine view as the floor; exits with 1 when the
// median new-tab time exceeds 50 ms.
#include "app/webapplication.h"
#include "settings/endpoints.h"
#include "settings/settings.h"
#include "shell/mainwindow.h"
#include "shell/tabwidget.h"
#include "shell/webview.h"
#include "measure.h"
#include "measure.h"
#include "pageserver.h"
#include "testenvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int NewTabs = 12;
constexpr int Keystrokes = 25;
constexpr double NewTabBudgetMs = 50.0;

// Every page: a text field that has focus and shows its text as the title.
constexpr char Page[] = "<html><head><title>start</title></head><body>"
                        "<input id=q autofocus oninput=\"document.title = 'typed ' + this.value.length\">"
                        "</body></html>";

// Runs the event loop until the signal arrives; false after the timeout.
template <typename Sender, typename Signal> bool waitFor(Sender *sender, Signal signal, int timeoutMs = 15000)
{
    QEventLoop loop;
    QObject::connect(sender, signal, &loop, [&loop] { loop.exit(0); });
    QTimer::singleShot(timeoutMs, &loop, [&loop] { loop.exit(1); });
    return loop.exec() == 0;
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Median time from a key press in the current page to the page's answer.
double typingLatencyMs(WebView *view)
{
    QWidget *target = view->focusProxy() ? view->focusProxy() : view;
    QList<double> samples;
    for (int i = 0; i < Keystrokes; ++i) {
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(target, 'a');
        if (!waitFor(view, &QWebEngineView::titleChanged, 5000))
            return -1;
        samples << timer.nsecsElapsed() / 1e6;
    }
    return Measure::median(samples);
}

} // namespace

int main(int argc, char **argv)
{
    TestEnvironment environment;
    const int servicePort = environment.reservePort("service");
    environment.setVariable(Endpoints::ServiceUrlVariable, loopbackUrl(servicePort));
    WebApplication::prepareProcess();
    environment.freeze();
    WebApplication app(argc, argv);
    app.initialize();
    PageServer server;
    server.setFallback([](const QString &) { return QByteArray(Page); });
    server.start(servicePort);
    writeSetting(Keys::IsCheckTabs, true);

    MainWindow window;
    window.show();
    window.activateWindow();
    TabWidget *tabs = window.tabWidget();
    WebView *current = tabs->currentWebView();
    if (!waitFor(current, &QWebEngineView::loadFinished)) {
        std::puts("FAIL: the first tab did not load");
        return 2;
    }
    settle(1000);
    current->setFocus();
    const double typingOneTab = typingLatencyMs(current);
    const qint64 pssBefore = Measure::processTreePssKiB();

    QList<double> untilView;
    QList<double> untilLoadStarted;
    for (int i = 0; i < NewTabs; ++i) {
        const int before = tabs->count();
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(&window, Qt::Key_T, Qt::ControlModifier);
        const double viewMs = timer.nsecsElapsed() / 1e6;
        WebView *view = tabs->count() == before + 1 ? tabs->webView(before) : nullptr;
        if (!view) {
            std::puts("FAIL: Ctrl+T opened no tab");
            return 2;
        }
        if (!view->isWebActionEnabled(QWebEnginePage::Stop) && !waitFor(view, &QWebEngineView::loadStarted)) {
            std::puts("FAIL: the new tab's load never started");
            return 2;
        }
        untilLoadStarted << timer.nsecsElapsed() / 1e6;
        untilView << viewMs;
        waitFor(view, &QWebEngineView::loadFinished);
    }
    settle(3000);
    const qint64 pssAfter = Measure::processTreePssKiB();

    // The floor: a bare engine view in the same window, loading the same page.
    QList<double> floorSamples;
    for (int i = 0; i < NewTabs; ++i) {
        QElapsedTimer timer;
        timer.start();
        auto *bare = new QWebEngineView;
        tabs->addTab(bare, QStringLiteral("bare"));
        bare->load(QUrl(homePageUrl()));
        if (!waitFor(bare, &QWebEngineView::loadStarted))
            return 2;
        floorSamples << timer.nsecsElapsed() / 1e6;
        waitFor(bare, &QWebEngineView::loadFinished);
    }
    current->setFocus();
    const double typingManyTabs = typingLatencyMs(current);

    const double newTabMedian = Measure::median(untilLoadStarted);
    std::printf("new tab (Ctrl+T) until the view exists: median %.1f ms\n", Measure::median(untilView));
    std::printf("new tab (Ctrl+T) until its load started: median %.1f ms, max %.1f ms (%d tabs)\n", newTabMedian,
                *std::max_element(untilLoadStarted.cbegin(), untilLoadStarted.cend()), NewTabs);
    std::printf("floor, a bare engine view until its load started: median %.1f ms\n", Measure::median(floorSamples));
    std::printf("memory per extra tab (PSS of the process tree): %.1f MiB (%.1f -> %.1f MiB)\n",
                (pssAfter - pssBefore) / 1024.0 / NewTabs, pssBefore / 1024.0, pssAfter / 1024.0);
    std::printf("typing in the current tab: median %.1f ms with 1 tab, %.1f ms with %d tabs\n", typingOneTab,
                typingManyTabs, tabs->count());
    if (newTabMedian > NewTabBudgetMs) {
        std::printf("FAIL: median new-tab time above %.0f ms\n", NewTabBudgetMs);
        return 1;
    }
    return 0;
}
