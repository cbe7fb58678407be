// The screen capture's costs: from the trigger to every capture window shown
// with the frozen picture (1920 x 1080), one repaint while dragging on a
// 3840 x 2160 screen, and the memory a 3840 x 2160 capture holds and gives
// back. The 3840 x 2160 figures run on a virtual display of that size that
// this program starts for itself. Exits with 1 when a target is missed.
#include "measure.h"
#include "screenshot/screencapture.h"
#include "screenshot/shootwidget.h"
#include "testenvironment.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QProcess>
#include <QScreen>
#include <cstdio>

namespace
{

constexpr int Runs = 15;
constexpr double ShowBudgetMs = 150.0;
constexpr double RepaintBudgetMs = 16.0;
// Argument that makes this program run only the 3840 x 2160 part, as the child that main starts
// under xvfb-run.
constexpr char UhdFlag[] = "--uhd";

// Counts paint events of the capture windows.
class PaintCounter : public QObject
{
public:
    // Counts every paint of any watched window, so two paints of one window count as two.
    int paints = 0;
    QRegion lastRegion;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            lastRegion = static_cast<QPaintEvent *>(event)->region();
        }
        return QObject::eventFilter(watched, event);
    }
};

// Polls condition, running events for up to 5 ms between checks; returns false once timeoutMs
// passes without it holding.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// From start() until every window is shown and has painted its picture.
double timeToShown(ScreenCapture &capture, PaintCounter &counter)
{
    // Reset so only this capture's paints are compared with its number of windows.
    counter.paints = 0;
    QElapsedTimer timer;
    timer.start();
    capture.start();
    const int windows = capture.windows().size();
    for (shootwidget *window : capture.windows())
        window->installEventFilter(&counter);
    // Done once the paints reach the number of windows; a timeout yields -1 instead of a time.
    if (!waitUntil([&] { return counter.paints >= windows; }))
        return -1;
    const double ms = timer.nsecsElapsed() / 1e6;
    // Cancelled and given one event pass before the next run starts the same capture again.
    capture.cancel();
    QCoreApplication::processEvents();
    return ms;
}

void report(const char *what, double value, const char *unit, double budget = 0)
{
    // A budget of 0 or less prints the value without a target or verdict.
    if (budget > 0)
        std::printf("   %-58s %8.2f %s (target <= %.0f)%s\n", what, value, unit, budget,
                    value <= budget ? "" : "  MISSED");
    else
        std::printf("   %-58s %8.2f %s\n", what, value, unit);
    // Flushed at once so these lines are not held in the buffer while the child writes to the same
    // stream.
    std::fflush(stdout);
}

bool measureShow(const char *label, double budget)
{
    PaintCounter counter;
    QList<double> first;
    QList<double> later;
    // Five fresh ScreenCapture objects, each timed on its first start, give the cost including
    // building the windows.
    for (int run = 0; run < 5; ++run) {
        ScreenCapture capture(ScreenCapture::Source::Screen, QDBusConnection::sessionBus());
        first << timeToShown(capture, counter);
    }
    // One object reused: an untimed first start builds its windows, then Runs more starts measure
    // the repeat cost.
    ScreenCapture capture(ScreenCapture::Source::Screen, QDBusConnection::sessionBus());
    timeToShown(capture, counter);
    for (int run = 0; run < Runs; ++run)
        later << timeToShown(capture, counter);
    const double firstMs = Measure::median(first);
    const double laterMs = Measure::median(later);
    const QByteArray firstText = QByteArray(label) + ": first capture (windows built), median ms";
    const QByteArray laterText = QByteArray(label) + ": later captures, median ms";
    report(firstText.constData(), firstMs, "ms", budget);
    report(laterText.constData(), laterMs, "ms", budget);
    return firstMs >= 0 && laterMs >= 0 && firstMs <= budget && laterMs <= budget;
}

void sendMove(QWidget *widget, const QPoint &pos, Qt::MouseButtons buttons)
{
    // A move carries no button of its own; buttons gives the held state, LeftButton during a drag.
    QMouseEvent event(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void sendButton(QWidget *widget, QEvent::Type type, const QPoint &pos)
{
    // The press gives LeftButton as both the button and the held state; the release gives it as
    // the button with nothing held.
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// One drag step: the move, then the repaint it asked for, flushed to the display.
QList<double> dragRepaints(shootwidget *window, PaintCounter &counter, const QPoint &from, const QPoint &to, int steps)
{
    QList<double> times;
    sendMove(window, from, Qt::NoButton);
    sendButton(window, QEvent::MouseButtonPress, from);
    for (int i = 1; i <= steps; ++i) {
        // Step i lies i/steps of the way: from (200, 150) to (3400, 1900) in 40 steps, step 1 is
        // (280, 194), as QPoint division rounds 43.75 to 44.
        const QPoint pos = from + (to - from) * i / steps;
        const int before = counter.paints;
        QElapsedTimer timer;
        timer.start();
        sendMove(window, pos, Qt::LeftButton);
        // Delivers posted events, an update the move asked for among them, here and now, so its
        // paint falls inside the timed span.
        QCoreApplication::sendPostedEvents();
        if (counter.paints == before)
            window->repaint(); // no update was posted: paint as the platform would
        times << timer.nsecsElapsed() / 1e6;
    }
    sendButton(window, QEvent::MouseButtonRelease, to);
    QCoreApplication::processEvents();
    return times;
}

int runUhd()
{
    bool ok = true;
    QScreen *screen = QGuiApplication::primaryScreen();
    std::printf("   screen %dx%d\n", screen->geometry().width(), screen->geometry().height());
    // A budget of 0 prints the show times without a target.
    ok = measureShow("3840x2160", 0) && ok;

    // Memory is read before the capture, once its window has painted, after the drawing and after
    // cancel; the last minus the first is what the capture kept.
    const qint64 idle = Measure::processTreePssKiB();
    ScreenCapture capture(ScreenCapture::Source::Screen, QDBusConnection::sessionBus());
    PaintCounter counter;
    capture.start();
    shootwidget *window = capture.windows().first();
    window->installEventFilter(&counter);
    waitUntil([&] { return counter.paints > 0; });
    const qint64 capturing = Measure::processTreePssKiB();

    // Selecting a large region, then moving and resizing it, then drawing in it.
    const QList<double> selecting = dragRepaints(window, counter, QPoint(200, 150), QPoint(3400, 1900), 40);
    const QList<double> moving = dragRepaints(window, counter, QPoint(1800, 1000), QPoint(1700, 1100), 40);
    const QRect selection = window->selection();
    // Two pixels past the selection's last row and column: a selection at (100, 250) of 3200 x
    // 1750 gives (3301, 2001), and the drag pulls it 600 left and 400 up.
    const QPoint corner = selection.topLeft() + QPoint(selection.width(), selection.height()) + QPoint(1, 1);
    const QList<double> resizing = dragRepaints(window, counter, corner, corner - QPoint(600, 400), 40);
    // The child button named draweRect is clicked before the drawing drag, and the pointer is
    // first moved to that drag's start with no button held.
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("draweRect")), Qt::LeftButton);
    sendMove(window, QPoint(400, 400), Qt::NoButton);
    const QList<double> drawing = dragRepaints(window, counter, QPoint(400, 400), QPoint(2500, 1500), 40);
    const qint64 drawn = Measure::processTreePssKiB();

    double worst = 0;
    // For each drag the median is held against 16 ms and decides the result; the slowest step is
    // printed only.
    for (const auto &[name, times] : {std::pair{"selecting", selecting}, std::pair{"moving", moving},
                                      std::pair{"resizing", resizing}, std::pair{"drawing", drawing}}) {
        const double median = Measure::median(times);
        const double max = *std::max_element(times.begin(), times.end());
        worst = qMax(worst, max);
        const QByteArray text = QByteArray("3840x2160: one repaint while ") + name + ", median ms";
        report(text.constData(), median, "ms", RepaintBudgetMs);
        const QByteArray maxText = QByteArray("3840x2160: one repaint while ") + name + ", slowest ms";
        report(maxText.constData(), max, "ms");
        ok = ok && median <= RepaintBudgetMs;
    }

    capture.cancel();
    QCoreApplication::processEvents();
    const qint64 after = Measure::processTreePssKiB();
    report("memory before the capture, MiB", idle / 1024.0, "MiB");
    report("memory while capturing 3840x2160, MiB", capturing / 1024.0, "MiB");
    report("memory with one shape drawn, MiB", drawn / 1024.0, "MiB");
    report("memory after the capture ended, MiB", after / 1024.0, "MiB");
    report("held by the capture after it ended, MiB", (after - idle) / 1024.0, "MiB");
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    TestEnvironment environment;
    QApplication app(argc, argv);
    // With --uhd only the 3840 x 2160 part runs, and its return value is this process's exit code.
    if (app.arguments().contains(QLatin1String(UhdFlag)))
        return runUhd();

    std::printf("   screen %dx%d\n", QGuiApplication::primaryScreen()->geometry().width(),
                QGuiApplication::primaryScreen()->geometry().height());
    bool ok = measureShow("1920x1080", ShowBudgetMs);

    // The 3840 x 2160 figures, on a display of that size.
    QProcess uhd;
    uhd.setProcessChannelMode(QProcess::ForwardedChannels);
    // Starts this same program with --uhd under xvfb-run: -a picks a free display number and -s
    // passes "-screen 0 3840x2160x24" to the server, giving a 24-bit screen of that size; the
    // child's output goes to this process's streams.
    uhd.start(QStringLiteral("xvfb-run"),
              {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 3840x2160x24"),
               QCoreApplication::applicationFilePath(), QLatin1String(UhdFlag)});
    // Up to 180 s for the child; a timeout or a non-zero exit, such as a missed repaint target,
    // fails the whole run.
    if (!uhd.waitForFinished(180000) || uhd.exitCode() != 0)
        ok = false;
    return ok ? 0 : 1;
}
