// Connection check benchmark: the whole check against the stand-in service on
// the loopback address, healthy, every step passing. Target: at most 1 s for
// the slowest of the runs (the median is printed too).
#include "diagnostics/connectionchecker.h"
#include "e2esession.h"
#include "measure.h"
#include "testenvironment.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdio>

namespace {
constexpr int Runs = 20;
constexpr double BudgetMs = 1000.0;
} // namespace

int main(int argc, char **argv)
{
    TestEnvironment environment;
    QCoreApplication app(argc, argv);
    E2eSession service(environment.root());
    if (!service.startService()) {
        std::printf("the stand-in service did not start\n");
        return 1;
    }
    const ConnectionCheck::Target target =
        ConnectionCheck::targetFor(QUrl(service.serviceUrl() + QLatin1String("/projects")), std::nullopt);

    QList<double> times;
    for (int run = 0; run < Runs; ++run) {
        ConnectionChecker checker;
        QEventLoop loop;
        QObject::connect(&checker, &ConnectionChecker::finished, &loop, &QEventLoop::quit);
        checker.start(target);
        if (checker.isRunning())
            loop.exec();
        if (!checker.allPassed()) {
            std::printf("a step failed:\n%s", qPrintable(checker.reportText()));
            return 1;
        }
        times << double(checker.totalElapsedMs());
    }
    const double slowest = *std::max_element(times.cbegin(), times.cend());
    std::printf("connection check, healthy loopback service: median %.0f ms, slowest %.0f ms of %d runs "
                "(target: at most %.0f ms)\n",
                Measure::median(times), slowest, Runs, BudgetMs);
    return slowest <= BudgetMs ? 0 : 1;
}
