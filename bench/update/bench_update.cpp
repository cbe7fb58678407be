// Update check benchmarks against the stand-in service, in one process:
//  - reading the JSON feed (no newer version) until the check has finished;
//  - reading the appcast silently until the check has finished;
//  - verifying the signature of a 64 MiB installer;
// each as the median time of many runs, plus the resident memory the process
// gained over all the checks (a check must not keep anything).
#include "e2esession.h"
#include "measure.h"
#include "testenvironment.h"
#include "update/appcastupdater.h"
#include "update/installerfile.h"
#include "update/installermessage.h"
#include "update/signature.h"
#include "update/updater.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include <cstdio>
#include <memory>

namespace
{

// Both the feed and the appcast medians take this many checks each; the signature check uses its
// own count of 5.
constexpr int Runs = 200;
constexpr double FeedBudgetMs = 100;
constexpr double AppcastBudgetMs = 100;
constexpr double MemoryBudgetMiB = 5;
constexpr qint64 InstallerBytes = qint64(64) * 1024 * 1024;
constexpr double SignatureBudgetMs = 2000;

// Reads the VmRSS line, given in kB. For "VmRSS:   204800 kB", mid(6) and trimming leave "204800
// kB", and its first word divided by 1024 gives 200 MiB. The result is 0 when the file cannot be
// opened or has no such line.
double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// A single failed check stops the loop and returns -1, which report always counts as missed.
template <typename Check> double medianMs(Check check)
{
    QList<double> times;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!check())
            return -1;
        times.append(timer.nsecsElapsed() / 1e6);
    }
    return Measure::median(times);
}

// Makes a fresh Ed25519 key pair, signs the message built from the version and the installer's
// SHA-256, and writes the installer and its .sig file into a temporary directory. It then returns
// the median of five timed verifications, or -1 if a write or a verification fails.
double signatureCheckMs()
{
    QTemporaryDir dir;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                        &EVP_PKEY_CTX_free);
    EVP_PKEY *key = nullptr;
    EVP_PKEY_keygen_init(context.get());
    EVP_PKEY_keygen(context.get(), &key);
    QByteArray publicKey(32, '\0');
    size_t length = 32;
    EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char *>(publicKey.data()), &length);
    const QByteArray installer(int(InstallerBytes), 'k');
    const QString version = QStringLiteral("2.0");
    // The signature covers the version and the digest, not the raw bytes, so verification must be
    // given the same version string.
    const QByteArray message =
        installerSignedMessage(version, QCryptographicHash::hash(installer, QCryptographicHash::Sha256));
    QByteArray signature(64, '\0');
    size_t signatureLength = 64;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> sign(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    EVP_DigestSignInit(sign.get(), nullptr, nullptr, nullptr, key);
    EVP_DigestSign(sign.get(), reinterpret_cast<unsigned char *>(signature.data()), &signatureLength,
                   reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()));
    // Only the raw 32-byte public key is needed from here on.
    EVP_PKEY_free(key);
    QFile file(dir.filePath(QStringLiteral("kestrelhub2.0.run")));
    QFile signatureFile(file.fileName() + QLatin1String(".sig"));
    // A short write counts as failure, as does a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write(installer) != installer.size() ||
        !signatureFile.open(QIODevice::WriteOnly) || signatureFile.write(signature) != signature.size())
        return -1;
    // Closing flushes both files, so the verification reads the whole installer.
    file.close();
    signatureFile.close();
    QList<double> times;
    // Only five runs, since each one hashes the full 64 MiB.
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        // As the client does it: the digest through one open descriptor, then the signature.
        InstallerFile opened(file.fileName());
        if (!verifyInstallerSignature(publicKey, version, opened.sha256(), signature))
            return -1;
        times.append(timer.nsecsElapsed() / 1e6);
    }
    return Measure::median(times);
}

bool report(const char *what, double value, double budget, const char *unit)
{
    // A negative value, the error result of the helpers, always prints MISSED.
    const bool met = value >= 0 && value <= budget;
    std::printf("   %-44s %8.2f %s (target <= %.0f %s) %s\n", what, value, unit, budget, unit, met ? "ok" : "MISSED");
    return met;
}

} // namespace

int main(int argc, char **argv)
{
    TestEnvironment environment;
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kestrelhub"));
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrelhub"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("kestrelhub.example"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.13"));

    E2eSession session(environment.root());
    if (!session.startService()) {
        std::fprintf(stderr, "bench_update: the stand-in service did not start\n");
        return 1;
    }
    // The version posted to the service equals the application version set above.
    session.post(QStringLiteral("/__test/updates"),
                 QJsonDocument(QJsonObject{{QStringLiteral("version"), QStringLiteral("1.13")}}).toJson());

    Updater updater;
    updater.setUrl(session.serviceUrl() + QLatin1String("/content/windows/updates.json"));
    AppcastUpdater *appcast = AppcastUpdater::Instance();
    appcast->setFeedURL(QUrl(session.serviceUrl() + QLatin1String("/content/windows/570.xml")));

    // wait returns false after 10 seconds without the signal, and medianMs turns that into -1.
    const auto feedCheck = [&updater] {
        QSignalSpy finished(&updater, &Updater::checkingFinished);
        updater.checkForUpdates();
        return finished.wait(10000);
    };
    const auto appcastCheck = [appcast] {
        QSignalSpy finished(appcast, &AppcastUpdater::checkFinished);
        appcast->CheckForUpdatesSilent();
        return finished.wait(10000);
    };
    // Warm up connections and caches before anything is measured.
    feedCheck();
    appcastCheck();
    // Taken after the warm-up, so first-use allocations do not count against the memory budget.
    const double before = residentMiB();
    const double feedMs = medianMs(feedCheck);
    const double appcastMs = medianMs(appcastCheck);
    // The growth spans all 400 timed checks, 200 of each kind.
    const double grownMiB = residentMiB() - before;

    std::printf("Update checks against the stand-in service (%d runs each):\n", Runs);
    bool met = report("JSON feed check, median", feedMs, FeedBudgetMs, "ms");
    met &= report("appcast check (silent), median", appcastMs, AppcastBudgetMs, "ms");
    met &= report("resident memory gained over all checks", grownMiB, MemoryBudgetMiB, "MiB");
    std::printf("   resident memory of the process after the checks: %.1f MiB\n", residentMiB());
    // Runs after the memory readings, so its 64 MiB buffers never enter the measured growth.
    met &= report("signature check of a 64 MiB installer, median", signatureCheckMs(), SignatureBudgetMs, "ms");
    // The exit code is 0 only when all four targets are met.
    return met ? 0 : 1;
}
