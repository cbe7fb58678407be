#pragma once

#include "e2esession.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QUrl>

// Catches what the updaters hand to the system browser.
class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    OpenedUrls()
    {
        for (const char *scheme : {"http", "https", "file", "javascript"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~OpenedUrls() override
    {
        for (const char *scheme : {"http", "https", "file", "javascript"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls.append(url); }
};

// The stand-in service with installers signed by this build's test key.
// With a port the test environment held, it listens there.
inline bool startSigningService(E2eSession &session, int reservedPort = 0)
{
    session.setServiceVariable(QStringLiteral("KESTRELHUB_DEVSERVICE_SIGNING_KEY"),
                               QStringLiteral(KH_UPDATE_TEST_SIGNING_KEY));
    return reservedPort ? session.startServiceOn(reservedPort) : session.startService();
}

inline void offerUpdate(const E2eSession &session, const QJsonObject &offer)
{
    session.post(QStringLiteral("/__test/updates"), QJsonDocument(offer).toJson());
}

// Paths the stand-in was asked for, in order.
inline QStringList requestedPaths(const E2eSession &session)
{
    QStringList paths;
    for (const QJsonValue &event : session.events()) {
        const QJsonObject object = event.toObject();
        if (object.value(QLatin1String("type")).toString() == QLatin1String("request"))
            paths << object.value(QLatin1String("data")).toObject().value(QLatin1String("path")).toString();
    }
    return paths;
}

inline QString installerRunsLog()
{
    return QDir::homePath() + QLatin1String("/kestrelhub-installer-runs.log");
}

inline QByteArray installerRuns()
{
    QFile file(installerRunsLog());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
