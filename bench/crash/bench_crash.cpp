// How long installing the crash handler adds to start-up. The handler is
// installed once per process, so each sample is a fresh process of this
// program, started with "--once", which times the installation and prints it.

#include "crash/crashhandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QVector>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Runs = 25;
constexpr double TargetMs = 5.0;

int timeOneInstallation()
{
    QElapsedTimer timer;
    timer.start();
    CrashHandler::instance().init(QDir::tempPath());
    const qint64 ns = timer.nsecsElapsed();
    if (!CrashHandler::instance().isInstalled())
        return 1;
    std::printf("%lld\n", static_cast<long long>(ns));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--once")))
        return timeOneInstallation();

    QVector<double> ms;
    for (int run = 0; run < Runs; ++run) {
        QProcess once;
        once.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--once")});
        if (!once.waitForFinished(60000) || once.exitCode() != 0) {
            std::printf("crash handler installation: run %d failed\n", run + 1);
            return 1;
        }
        ms << once.readAllStandardOutput().trimmed().toLongLong() / 1e6;
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms.at(ms.size() / 2);
    const double p90 = ms.at(ms.size() * 9 / 10);
    const double worst = ms.last();
    // The slowest run mostly measures how busy the machine is; the target is
    // held against the median.
    std::printf("crash handler installation (%d fresh processes): median %.3f ms, 90th percentile %.3f ms, "
                "slowest %.3f ms (target: at most %.0f ms) %s\n",
                Runs, median, p90, worst, TargetMs, median <= TargetMs ? "met" : "MISSED");
    return median <= TargetMs ? 0 : 1;
}
