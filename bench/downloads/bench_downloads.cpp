// Download benchmarks, each against its yardstick in the same run:
//  - a 512 MiB file from the stand-in service saved by the download manager
//    through the web engine, against the bare engine saving the same file
//    (the floor of any client on this engine);
//  - restoring 2,000 stored records into a new download manager: time and
//    memory growth.
#include "downloads/downloaditemstore.h"
#include "downloads/downloadmanager.h"
#include "downloads/downloadmodel.h"
#include "downloads/downloadrequest.h"
#include "settings/settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace
{

constexpr qint64 DownloadBytes = qint64(512) * 1024 * 1024;
constexpr int DownloadRuns = 3;
constexpr int StoredRecords = 2000;
// The client's median speed must reach 90% of the engine's median speed. For example, an engine at
// 400 MiB/s needs the client at 360 MiB/s or more.
constexpr double RequiredShareOfEngine = 0.90;
constexpr qint64 RestoreBudgetMs = 300;
constexpr double MemoryBudgetMiB = 20.0;

// A throw-away profile before Qt reads any folder.
void isolateProfile(const QString &root)
{
    // Every folder Qt or the engine might use goes under a fresh home inside the temporary root,
    // so settings, caches and records never touch the real profile.
    const QString home = root + QLatin1String("/home");
    qputenv("HOME", home.toLocal8Bit());
    for (const auto &[name, sub] : {std::pair{"XDG_CONFIG_HOME", "/.config"},
                                    {"XDG_DATA_HOME", "/.local/share"},
                                    {"XDG_CACHE_HOME", "/.cache"},
                                    {"XDG_RUNTIME_DIR", "/runtime"}}) {
        QDir().mkpath(home + QLatin1String(sub));
        qputenv(name, (home + QLatin1String(sub)).toLocal8Bit());
    }
    // The runtime folder is left with owner-only access, as the XDG rules require of a runtime
    // directory.
    QFile::setPermissions(home + QLatin1String("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// Reads the VmRSS line of /proc/self/status, which is given in kB. Returns 0 when the file can't
// be opened or the line is missing.
double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // For example, "VmRSS:   123456 kB" has its label cut off, is trimmed and split at spaces,
        // and its first field, 123456, gives about 120.6 MiB.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// Takes the values by value, so sorting leaves the caller's vector as it was. With an even count
// it picks the upper middle value: of 4 values, index 2.
double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Runs the development service binary found beside this executable and keeps the port it reports.
// The destructor stops it.
class StandInService
{
public:
    bool start()
    {
        m_process.start(QCoreApplication::applicationDirPath() + QLatin1String("/kestrelhub-devservice"),
                        {QStringLiteral("--port"), QStringLiteral("0")});
        if (!m_process.waitForStarted(5000))
            return false;
        QElapsedTimer timer;
        timer.start();
        // Waits up to 10 s in 200 ms steps, reading and skipping other lines. If the port line
        // never arrives, m_port stays 0 and start fails.
        while (timer.elapsed() < 10000) {
            if (m_process.canReadLine() || m_process.waitForReadyRead(200)) {
                const QByteArray line = m_process.readLine().trimmed();
                if (line.startsWith("KESTRELHUB_DEVSERVICE_PORT="))
                    m_port = line.mid(line.indexOf('=') + 1).toInt();
                if (m_port > 0)
                    return true;
            }
        }
        return false;
    }
    ~StandInService()
    {
        // Waits after the kill so the child is reaped before the QProcess goes away.
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }

private:
    QProcess m_process;
    int m_port = 0;
};

// Seconds from the request to the finished file. With a manager, the manager
// takes the download as in the client; without one, the engine alone saves it
// (accept and nothing else), which is the floor of any client on this engine.
double engineSeconds(QWebEnginePage &page, DownloadManager *manager, const QString &url, const QString &folder)
{
    writeSetting(Keys::DefaultDownloadPath, folder);
    // A real event loop: a polling wait sleeps between rounds and starves the engine.
    QEventLoop loop;
    DownloadRequest *item = nullptr;
    // The same page and profile serve every run, so this connection is removed after each call.
    // Otherwise a later download would run this lambda against a loop and an item that no longer
    // exist.
    const auto connection = QObject::connect(
        page.profile(), &QWebEngineProfile::downloadRequested, &loop, [&](DownloadRequest *requested) {
            item = requested;
            // The loop quits on any finish, completed or not. The state is checked after the loop.
            DownloadRequests::onFinished(requested, &loop, [&loop] { loop.quit(); });
            if (manager) {
                manager->download(requested);
            } else {
                requested->setDownloadDirectory(folder);
                requested->setDownloadFileName(QStringLiteral("engine.bin"));
                requested->accept();
            }
        });
    // The 300 s cap ends a stalled run. The item is then unfinished, or never arrived at all, so
    // the call returns -1.
    QTimer::singleShot(300000, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    page.download(QUrl(url));
    loop.exec();
    // Timed from page.download to the finish, so the engine's request handling is included for
    // both branches.
    const double seconds = timer.nsecsElapsed() / 1e9;
    QObject::disconnect(connection);
    const bool done = item && item->isFinished();
    if (!done || item->state() != DownloadRequest::DownloadCompleted)
        return -1;
    const QString saved = QDir(item->downloadDirectory()).filePath(item->downloadFileName());
    // A completed download cut short counts as failed. The file is removed either way, so the next
    // run starts in an empty folder.
    const bool whole = QFileInfo(saved).size() == DownloadBytes;
    QFile::remove(saved);
    return whole ? seconds : -1;
}

double mibPerSecond(double seconds)
{
    // For example, 512 MiB in 1.6 s gives 320 MiB/s.
    return DownloadBytes / seconds / (1024 * 1024);
}

bool benchThroughput(const QString &root)
{
    StandInService service;
    if (!service.start()) {
        std::printf("download throughput: the stand-in service did not start\n");
        return false;
    }
    const QString url = service.url(QStringLiteral("/download/big.bin?size=%1").arg(DownloadBytes));
    const QString folder = root + QLatin1String("/throughput");
    QWebEngineProfile profile;
    QWebEnginePage page(&profile);
    DownloadManager manager([](const QString &) {});
    QVector<double> client, engine;
    for (int run = 0; run < DownloadRuns; ++run) {
        // The folder is emptied before each pair of runs, so neither run finds the other's file.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        // Taking turns at going first, so that neither always meets a warm or a cold cache.
        const bool clientFirst = run % 2 == 0;
        const double first = engineSeconds(page, clientFirst ? &manager : nullptr, url, folder);
        const double second = engineSeconds(page, clientFirst ? nullptr : &manager, url, folder);
        // Run 0 puts the client first, run 1 the engine, run 2 the client again. k is always the
        // client's time and e the engine's.
        const double k = clientFirst ? first : second;
        const double e = clientFirst ? second : first;
        // A single failed run fails the whole benchmark at once, with no partial median.
        if (k <= 0 || e <= 0) {
            std::printf("download throughput: run %d failed (client %.2f s, engine alone %.2f s)\n", run + 1, k, e);
            return false;
        }
        client << mibPerSecond(k);
        engine << mibPerSecond(e);
        std::printf("  run %d: client %.0f MiB/s, engine alone %.0f MiB/s\n", run + 1, client.last(), engine.last());
        std::fflush(stdout);
    }
    manager.cleanup();
    QDir(folder).removeRecursively();
    // This is a ratio of the two medians, not the median of per-run ratios.
    const double share = median(client) / median(engine);
    const bool ok = share >= RequiredShareOfEngine;
    std::printf("download throughput (512 MiB, median of %d): client %.0f MiB/s = %.2fx the engine alone at "
                "%.0f MiB/s (need >= %.2fx): %s\n",
                DownloadRuns, median(client), share, median(engine), RequiredShareOfEngine, ok ? "PASS" : "FAIL");
    return ok;
}

bool benchRestore(const QString &root)
{
    // Real files behind the records, of a few kinds, so each row looks its icon up.
    const QString folder = root + QLatin1String("/stored");
    QDir().mkpath(folder);
    // i % 8 cycles through the eight suffixes. Record 10 takes index 2, so it becomes "file
    // 10.png".
    const char *suffixes[] = {"pdf", "txt", "png", "zip", "docx", "csv", "tar.gz", "mp4"};
    // Starts from an empty table, so only this benchmark's records get restored.
    removeAllDownloads();
    // Warm up on an empty list, so that fonts, styles and the icon theme are
    // loaded before, and no freed memory of a first list hides the growth.
    {
        QFile file(folder + QLatin1String("/warm.txt"));
        file.open(QIODevice::WriteOnly);
        insertDownload(
            {QStringLiteral("warm-up-key"), QStringLiteral("warm.txt"), QString(), file.fileName(), QString()});
        DownloadManager warm([](const QString &) {});
        warm.show();
        QCoreApplication::processEvents();
        removeAllDownloads();
    }
    // Deletions deferred by the warm-up manager are carried out now, so their memory is freed
    // before the baseline reading.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();

    // One transaction around the 2,000 inserts means SQLite commits once instead of once per row.
    QSqlDatabase::database().transaction();
    for (int i = 0; i < StoredRecords; ++i) {
        const QString name = QStringLiteral("file %1.%2").arg(i).arg(QLatin1String(suffixes[i % 8]));
        const QString location = folder + QLatin1Char('/') + name;
        QFile file(location);
        file.open(QIODevice::WriteOnly);
        DownloadRecord record;
        // The index is padded to six digits, so record 42 ends in "000042" and each filekey is
        // unique.
        record.filekey = QStringLiteral("5f1c0a7e2b9d4c3a1e%1").arg(i, 6, 10, QLatin1Char('0'));
        record.filename = name;
        record.url = QStringLiteral("http://127.0.0.1/download/x?filekey=") + record.filekey;
        record.location = location;
        record.filesize = QStringLiteral("%1 kB-Download Completed").arg(i);
        insertDownload(record);
    }
    QSqlDatabase::database().commit();

    // The reading is taken after the inserts, so only the manager's own construction and showing
    // count as growth.
    const double before = residentMiB();
    QElapsedTimer timer;
    timer.start();
    auto *manager = new DownloadManager([](const QString &) {});
    // Only construction is held against the budget. shownMs adds showing and one round of events,
    // and is printed for information.
    const qint64 restoreMs = timer.elapsed();
    manager->show();
    QCoreApplication::processEvents();
    const qint64 shownMs = timer.elapsed();
    const double growth = residentMiB() - before;
    const int rows = manager->model()->rowCount();
    delete manager;

    // All three conditions must hold: every stored row restored, at most 300 ms, and at most 20
    // MiB of growth.
    const bool ok = rows == StoredRecords && restoreMs <= RestoreBudgetMs && growth <= MemoryBudgetMiB;
    std::printf("restore of %d records: %lld ms (shown after %lld ms; need <= %lld ms), memory +%.1f MiB "
                "(need <= %.0f MiB): %s\n",
                rows, static_cast<long long>(restoreMs), static_cast<long long>(shownMs),
                static_cast<long long>(RestoreBudgetMs), growth, MemoryBudgetMiB, ok ? "PASS" : "FAIL");
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    // isolateProfile has to run before QApplication exists. The temporary root is removed when the
    // QTemporaryDir goes out of scope at exit.
    QTemporaryDir root(QDir::tempPath() + QLatin1String("/khbench-XXXXXX"));
    isolateProfile(root.path());
    QApplication app(argc, argv);

    // This is the default connection, the one QSqlDatabase::database() returns in benchRestore.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(root.filePath(QStringLiteral("kestrelhub")));
    if (!db.open() || !createDownloadTable()) {
        std::printf("could not create the records database\n");
        return 1;
    }
    // Arguments pick parts by name: "restore" or "throughput", and no arguments runs both. Other
    // names run nothing and still exit 0.
    const QStringList only = app.arguments().mid(1);
    bool ok = true;
    if (only.isEmpty() || only.contains(QLatin1String("restore")))
        ok = benchRestore(root.path()) && ok;
    if (only.isEmpty() || only.contains(QLatin1String("throughput")))
        ok = benchThroughput(root.path()) && ok;
    return ok ? 0 : 1;
}
