// Opening the preferences dialog: from the command to the dialog's first
// paint, cold (the first of the session) and warm; and the "Font" page's
// first showing, which lists every font family. Exits with 1 when the
// median opening exceeds 150 ms.
#include "app/webapplication.h"
#include "measure.h"
#include "preferences/preferences.h"
#include "testenvironment.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <algorithm>
#include <cstdio>

namespace
{

constexpr int Runs = 30;
constexpr double BudgetMs = 150.0;

// Notes the first paint of the watched widget.
class PaintWatch : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

void waitUntil(const bool &flag)
{
    while (!flag)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Milliseconds from the command to the painted dialog; the dialog is left open.
double openOnce(QPointer<Preferences> *dialog)
{
    PaintWatch watch;
    QElapsedTimer timer;
    timer.start();
    khApp->showPreferencesManager();
    *dialog = khApp->preferencesDialog();
    (*dialog)->installEventFilter(&watch);
    waitUntil(watch.painted);
    const double elapsed = timer.nsecsElapsed() / 1e6;
    (*dialog)->removeEventFilter(&watch);
    return elapsed;
}

void closeDialog(QPointer<Preferences> &dialog)
{
    dialog->close(); // deleted on close
    while (dialog)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int main(int argc, char **argv)
{
    TestEnvironment environment;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    WebApplication app(argc, argv);
    app.initialize();

    QPointer<Preferences> dialog;
    const double cold = openOnce(&dialog);
    closeDialog(dialog);

    QList<double> warm;
    for (int run = 0; run < Runs; ++run) {
        warm << openOnce(&dialog);
        closeDialog(dialog);
    }

    // The font page, shown for the first time in a fresh dialog.
    openOnce(&dialog);
    QElapsedTimer timer;
    timer.start();
    dialog->findChild<QListWidget *>(QStringLiteral("listWidget"))->setCurrentRow(6);
    const double fontPage = timer.nsecsElapsed() / 1e6;
    closeDialog(dialog);

    const double median = Measure::median(warm);
    std::printf("preferences dialog, %d openings\n", Runs);
    std::printf("  first opening of the session: %.1f ms\n", cold);
    std::printf("  command -> dialog painted:    median %.1f ms (min %.1f, max %.1f)\n", median,
                *std::min_element(warm.cbegin(), warm.cend()), *std::max_element(warm.cbegin(), warm.cend()));
    std::printf("  \"Font\" page first shown (every family listed): %.1f ms\n", fontPage);
    const bool withinBudget = median <= BudgetMs;
    std::printf("  budget %.0f ms: %s\n", BudgetMs, withinBudget ? "met" : "NOT met");
    return withinBudget ? 0 : 1;
}
