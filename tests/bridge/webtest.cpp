/*
 * Drives a QWebEnginePage step by step for tests. load blocks until loadFinished. evaluate spins
 * the event loop until the runJavaScript callback delivers a result. waitFor polls evaluate until
 * a condition is true, and waitForBridge is waitFor on window.nativeAPI being a non-null object.
 */
#include "webtest.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSharedPointer>
#include <QSignalSpy>

namespace WebTest {

bool load(QWebEnginePage *page, const QUrl &url, int timeoutMs)
{
    // The spy is attached before load, so a load that finishes at once is not missed.
    QSignalSpy finished(page, &QWebEnginePage::loadFinished);
    page->load(url);
    if (!finished.wait(timeoutMs))
        return false;
    return finished.last().at(0).toBool();
}

QVariant evaluate(QWebEnginePage *page, const QString &script, int timeoutMs)
{
    // Shared, because the answer may come after the wait gave up.
    struct Answer {
        QVariant value;
        bool done = false;
    };
    // The callback keeps the answer alive, so a late result writes into a live object, not into a
    // returned stack frame.
    auto answer = QSharedPointer<Answer>::create();
    page->runJavaScript(script, [answer](const QVariant &value) {
        answer->value = value;
        answer->done = true;
    });
    QElapsedTimer timer;
    timer.start();
    // qWait processes events so the callback can run. After the timeout an invalid QVariant is
    // returned.
    while (!answer->done && timer.elapsed() < timeoutMs)
        QTest::qWait(10);
    return answer->value;
}

bool waitFor(QWebEnginePage *page, const QString &condition, int timeoutMs)
{
    // The page may close while the test waits (a pop-up's life ends).
    const QPointer<QWebEnginePage> guard(page);
    QElapsedTimer timer;
    timer.start();
    do {
        if (!guard)
            return false;
        // !!( ) turns any truthy result into a bool.
        if (evaluate(page, QStringLiteral("!!(") + condition + QLatin1Char(')')).toBool())
            return true;
        QTest::qWait(50);
    } while (timer.elapsed() < timeoutMs);
    return false;
}

bool waitForBridge(QWebEnginePage *page, int timeoutMs)
{
    return waitFor(page, QStringLiteral("typeof window.nativeAPI === 'object' && window.nativeAPI !== null"),
                   timeoutMs);
}

} // namespace WebTest
