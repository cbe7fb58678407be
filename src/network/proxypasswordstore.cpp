/*
 * Keeps the proxy password in the secret store through QtKeychain jobs. Every job is filed under
 * the same service and key, deletes itself once finished, and reports through a callback. That
 * callback is dropped when the caller's context object is gone. The blocking forms wrap the
 * asynchronous ones in a local event loop, and migration uses the blocking write.
 */
#include "network/proxypasswordstore.h"

#include "settings/settings.h"

#include <QEventLoop>
#include <QPointer>
#include <keychain.h>

namespace ProxyPasswordStore
{

namespace
{

template <typename JobType> JobType *newJob()
{
    auto *job = new JobType(QLatin1String(ServiceName));
    job->setKey(QLatin1String(EntryKey));
    // The job frees itself after finished, so nobody keeps or deletes it.
    job->setAutoDelete(true);
    // Never let the library fall back to a clear-text file of its own.
    job->setInsecureFallback(false);
    return job;
}

// Any error other than a missing entry, including a refused request, counts as an unavailable
// store.
Status statusOf(const QKeychain::Job *job)
{
    switch (job->error()) {
    case QKeychain::NoError:
        return Status::Ok;
    case QKeychain::EntryNotFound:
        return Status::NotFound;
    default:
        return Status::Unavailable;
    }
}

} // namespace

void read(QObject *context, std::function<void(Status, const QString &)> done)
{
    auto *job = newJob<QKeychain::ReadPasswordJob>();
    QPointer<QObject> guard(context);
    // The job is the connection's context, so the handler lives as long as the job; guard drops
    // the answer when context has died in the meantime.
    QObject::connect(job, &QKeychain::Job::finished, job, [guard, done](QKeychain::Job *finished) {
        if (!guard)
            return;
        const Status status = statusOf(finished);
        if (status == Status::Unavailable)
            qWarning("The secret store could not be read: %s", qPrintable(finished->errorString()));
        done(status,
             status == Status::Ok ? static_cast<QKeychain::ReadPasswordJob *>(finished)->textData() : QString());
    });
    job->start();
}

void write(const QString &password, QObject *context, std::function<void(Status)> done)
{
    QKeychain::Job *job = nullptr;
    if (password.isEmpty()) {
        job = newJob<QKeychain::DeletePasswordJob>();
    } else {
        auto *writeJob = newJob<QKeychain::WritePasswordJob>();
        writeJob->setTextData(password);
        job = writeJob;
    }
    const bool removing = password.isEmpty();
    QPointer<QObject> guard(context);
    // Unlike a read, this logs the warning even after context has died; only done is skipped.
    QObject::connect(job, &QKeychain::Job::finished, job, [guard, done, removing](QKeychain::Job *finished) {
        Status status = statusOf(finished);
        // Removing what was never there has nothing left to do.
        if (removing && status == Status::NotFound)
            status = Status::Ok;
        if (status == Status::Unavailable)
            qWarning("The secret store could not be written: %s", qPrintable(finished->errorString()));
        if (guard)
            done(status);
    });
    job->start();
}

Status readNow(QString *password)
{
    QEventLoop loop;
    Status result = Status::Unavailable;
    // If a job finished before exec, its quit would hit a loop that is not yet running and have no
    // effect. The flag then skips exec, so the call does not hang.
    bool answered = false;
    read(&loop, [&](Status status, const QString &value) {
        result = status;
        *password = value;
        answered = true;
        loop.quit();
    });
    if (!answered)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}

Status writeNow(const QString &password)
{
    QEventLoop loop;
    Status result = Status::Unavailable;
    bool answered = false;
    write(password, &loop, [&](Status status) {
        result = status;
        answered = true;
        loop.quit();
    });
    if (!answered)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}

QString migrateLegacyPassword()
{
    if (!hasSetting(Keys::ProxyPassword))
        return QString();
    const QString legacy = readSetting(Keys::ProxyPassword).toString();
    // An empty password needs no store, so it is just removed from the file below.
    if (!legacy.isEmpty() && writeNow(legacy) != Status::Ok) {
        qWarning("The proxy password stays in the settings file until a secret store is available");
        return legacy;
    }
    removeSetting(Keys::ProxyPassword);
    return legacy;
}

} // namespace ProxyPasswordStore
