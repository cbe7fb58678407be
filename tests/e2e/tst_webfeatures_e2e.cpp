#include "e2esession.h"
#include "testenvironment.h"

#include <QLibraryInfo>

// The service's web app is written for current browsers. Its home page checks
// which parts of the web platform the client's engine has and runs code that
// uses the newest of them; the Qt 6 client has to run it, the Qt 5 client's
// engine is too old, so there the engine's version is recorded instead.
class TestWebFeaturesEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void homePageRunsCurrentWebCode()
    {
        TestEnvironment profile;
        E2eSession session(profile.root());
        QVERIFY(session.startService());
        QVERIFY(session.startClient());

        const QJsonObject event = session.waitForEvent(QStringLiteral("webFeatures"), 60000);
        QVERIFY2(!event.isEmpty(), "the home page never reported its web features");
        const QJsonObject report = event.value(QLatin1String("data")).toObject();
        const QString engine = report.value(QLatin1String("engine")).toString();
        const QJsonObject features = report.value(QLatin1String("features")).toObject();
        const QJsonObject modernCode = report.value(QLatin1String("modernCode")).toObject();
        QVERIFY2(!engine.isEmpty(), "the page could not tell the engine's version");
        QStringList missing;
        for (auto it = features.begin(); it != features.end(); ++it)
            if (!it.value().toBool())
                missing << it.key();
        qInfo("Qt %s, Chromium %s: %d of %d web features; missing: %s", qVersion(), qPrintable(engine),
              report.value(QLatin1String("supported")).toInt(), report.value(QLatin1String("total")).toInt(),
              qPrintable(missing.join(QLatin1String(", "))));

        if (QLibraryInfo::version().majorVersion() < 6) {
            qInfo("Qt 5's engine: %s", qPrintable(modernCode.value(QLatin1String("error")).toString()));
            return;
        }
        for (const char *name : {"Array.prototype.at", "Object.hasOwn", "structuredClone", "Array.prototype.findLast",
                                 "RegExp match indices"})
            QVERIFY2(features.value(QLatin1String(name)).toBool(), name);
        QVERIFY2(modernCode.value(QLatin1String("ok")).toBool(),
                 qPrintable(modernCode.value(QLatin1String("error")).toString()));
        // The last unread message, the first one, an own property, a clone
        // that left the original alone, and where the group matched.
        QCOMPARE(modernCode.value(QLatin1String("result")).toString(), QStringLiteral("c,a,true,true,2"));
    }
};

KH_TEST_MAIN(TestWebFeaturesEndToEnd)
#include "tst_webfeatures_e2e.moc"
