// A "kestrelhub:" link handed to a running client: how long the second
// process takes to exit, and how long until the running client asks the
// service for the link's page (what follows is the page's own load time).
// The real binary against the stand-in service; exits with 1 when a median
// misses its target (100 ms to exit, 150 ms to the page's request).
#include "e2esession.h"
#include "measure.h"
#include "testenvironment.h"

#include <QElapsedTimer>
#include <cstdio>

namespace {

constexpr int Rounds = 15;
constexpr double ExitBudgetMs = 100.0;
constexpr double PageBudgetMs = 150.0;

// The service's clock time of its newest request to this path, or -1.
double requestTime(const E2eSession &session, const QString &path)
{
    const QJsonArray events = session.events();
    for (auto it = events.end(); it != events.begin();) {
        const QJsonObject event = (--it)->toObject();
        if (event.value(QLatin1String("type")).toString() == QLatin1String("request") &&
            event.value(QLatin1String("data")).toObject().value(QLatin1String("path")).toString() == path)
            return event.value(QLatin1String("time")).toDouble();
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    TestEnvironment profile;
    QApplication app(argc, argv);
    E2eSession session(profile.root());
    if (!session.startService() || !session.startClient())
        return 2;
    const auto isHome = [](const QJsonObject &event) {
        return event.value(QLatin1String("data")).toObject().value(QLatin1String("path")).toString() ==
               QLatin1String("/projects");
    };
    if (session.waitForEvent(QStringLiteral("load"), 60000, isHome).isEmpty())
        return 2;

    QList<double> exits, pages;
    for (int i = 0; i < Rounds; ++i) {
        const QString path = QStringLiteral("/projects/bench%1").arg(i);
        const QString marker = QStringLiteral("/bench-marker-%1").arg(i);
        // A request of our own just before the start puts both on the service's clock.
        session.get(marker);
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QProcess> second(session.startSecondClient({QStringLiteral("kestrelhub:/") + path}));
        if (!second->waitForFinished(10000) || second->exitCode() != 0)
            return 2;
        exits << double(timer.nsecsElapsed()) / 1e6;
        const auto isLink = [&](const QJsonObject &event) {
            return event.value(QLatin1String("data")).toObject().value(QLatin1String("path")).toString() == path;
        };
        if (session.waitForEvent(QStringLiteral("request"), 10000, isLink).isEmpty())
            return 2;
        pages << requestTime(session, path) - requestTime(session, marker);
    }
    session.stopClient();

    const double exitMedian = Measure::median(exits);
    const double pageMedian = Measure::median(pages);
    std::printf("second process exits: median %.1f ms (min %.1f, max %.1f) over %d links; target %.0f ms\n", exitMedian,
                *std::min_element(exits.begin(), exits.end()), *std::max_element(exits.begin(), exits.end()), Rounds,
                ExitBudgetMs);
    std::printf("link to the page's request: median %.1f ms (min %.1f, max %.1f); target %.0f ms\n", pageMedian,
                *std::min_element(pages.begin(), pages.end()), *std::max_element(pages.begin(), pages.end()),
                PageBudgetMs);
    return exitMedian <= ExitBudgetMs && pageMedian <= PageBudgetMs ? 0 : 1;
}
