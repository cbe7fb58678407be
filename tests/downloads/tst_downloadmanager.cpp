/*
 * Runs the download manager end to end: a local HTTP service is started once, and an
 * off-the-record web profile fetches files from it. Each download the profile raises is handed to
 * a fresh DownloadManager, which init builds before every test. Tests then check the manager's
 * model, row widgets and labels, the records read back through the item store helpers, the files
 * in a per-test temporary folder, and the page scripts the manager passes to the callback given to
 * its constructor. init resets settings, records and captured state, and cleanup destroys the
 * manager and flushes deferred deletions, so no test sees another's rows.
 */
#include "bridge/pagescripts.h"
#include "downloads/downloaditemstore.h"
#include "downloads/downloadmanager.h"
#include "downloads/downloadmodel.h"
#include "downloads/downloadrequest.h"
#include "downloads/downloadwidget.h"
#include "downloads/edittableview.h"
#include "e2esession.h"
#include "settings/settings.h"
#include "testenvironment.h"

#include <QDesktopServices>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <memory>

namespace
{

// Upper bound in milliseconds for every wait on the engine or the service; after 20000 ms the
// waiting helpers give up and the test fails.
constexpr int DownloadTimeoutMs = 20000;

// Gives each test its own key: a fixed prefix followed by n padded to five digits, e.g. 7 becomes
// the prefix plus "00007". Keys are compared verbatim with stored records and scripts.
QString fileKeyOf(int n)
{
    return QStringLiteral("5f1c0a7e2b9d4c3a1ef%1").arg(n, 5, 10, QLatin1Char('0'));
}

// Looks the row's text label up by object name; callers use the result without a null check, so
// every row must have one.
QLabel *infoLabel(DownloadWidget *row)
{
    return row->findChild<QLabel *>(QStringLiteral("downloadInfoLabel"));
}

// Searches all descendants, so it finds both the manager's own buttons and those inside a row.
QPushButton *button(QWidget *parent, const char *name)
{
    return parent->findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

// The download manager with real downloads from the stand-in service: names,
// rows, records and the notices sent to the page.
class TestDownloadManager : public QObject
{
    Q_OBJECT

public:
    // File keys count only in downloads from the service's origin.
    static void prepareEnvironment(TestEnvironment &environment)
    {
        // The port reserved here under "service" is the one initTestCase starts the service on, so
        // downloads from this URL come from the service's origin.
        environment.setVariable("KESTRELHUB_SERVICE_URL", loopbackUrl(environment.reservePort("service")));
    }

public slots:
    // Registered in initTestCase as the handler for file URLs, so every QDesktopServices::openUrl
    // of a local file is recorded here instead of launching anything.
    void openedUrl(const QUrl &url) { m_openedUrls << url; }

private slots:
    // QtTest calls initTestCase once, init and cleanup around each test slot, and cleanupTestCase
    // at the end.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void savesUnderAFreeName();
    void repeatedDownloadIdIsIgnored();
    void sameNamesStartedTogether();
    // Slots ending in _data supply the rows for the test slot of the same name.
    void suggestedNamesStayInTheFolder_data();
    void suggestedNamesStayInTheFolder();
    void unusableFolderInterrupts_data();
    void unusableFolderInterrupts();
    void refusedFolderLeavesEarlierRecords();
    void fileThatCannotBeCreatedEndsTheRow();
    void anotherSitesDownloadHasNoKey();
    void stopEndsAsStopped();
    void unknownSizeShowsBusyBar();
    void removeDropsRowAndRecord();
    void restoreMarksMissingFiles();
    void deleteKeyRemovesUntilNextStart();
    void cleanupButtonRule();
    void importsTheOlderList();
    void olderListWithoutCountIsRemoved();
    void databaseStaysInTheDataFolder();
    void doubleClickAndFolderOpenTheFile();
    void longListGetsRowWidgetsInView();
    void largeSizesOnTheRow();
    void corruptDatabaseStillSavesAndLists();

private:
    // Builds a manager whose script callback appends each script to m_scripts, so tests can
    // compare the exact notices sent to the page.
    std::unique_ptr<DownloadManager> newManager();
    // Requests the URL (a path of the stand-in service) and waits until the
    // manager has taken it.
    DownloadRequest *startDownload(const QString &path);
    // False for a null item or when the item has not finished within the timeout.
    bool waitUntilFinished(DownloadRequest *item);
    DownloadWidget *row(int index) const { return m_manager->rowWidget(index); }
    // Sorted by name and including hidden and system files, so leftover partial files would show
    // up in comparisons.
    QStringList folderEntries() const;

    QScopedPointer<E2eSession> m_service;
    QWebEngineProfile *m_profile = nullptr;
    QWebEnginePage *m_page = nullptr;
    QScopedPointer<QTemporaryDir> m_root;
    QString m_folder;
    std::unique_ptr<DownloadManager> m_manager;
    QStringList m_scripts;
    // Every request the profile raised during the current test, in order; startDownload returns
    // its last entry.
    QList<DownloadRequest *> m_requested;
    QList<QUrl> m_openedUrls;
    // How many times the profile handler passes each request to the manager; init sets it back to
    // 1.
    int m_callsPerRequest = 1;
};

void TestDownloadManager::initTestCase()
{
    // Started once for all tests; its URL and port are used to build every download address.
    m_service.reset(new E2eSession(QDir::tempPath()));
    QVERIFY(m_service->startServiceOn(TestEnvironment::reservedPort("service")));
    m_profile = new QWebEngineProfile(this); // off the record: nothing of it stays on disk
    m_page = new QWebEnginePage(m_profile, this);
    // The profile's only download handler: it records the item, then passes it to the current
    // m_manager m_callsPerRequest times, so a manager must exist whenever a download starts, which
    // init ensures.
    connect(m_profile, &QWebEngineProfile::downloadRequested, this, [this](DownloadRequest *item) {
        m_requested << item;
        for (int i = 0; i < m_callsPerRequest; ++i)
            m_manager->download(item);
    });
    // The slot is given by name, so "openedUrl" must match the public slot declared above.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openedUrl");
}

void TestDownloadManager::cleanupTestCase()
{
    delete m_page; // before its profile
    m_page = nullptr;
}

void TestDownloadManager::init()
{
    // Resetting deletes the previous test's temporary directory along with everything downloaded
    // into it.
    m_root.reset(new QTemporaryDir);
    m_folder = m_root->filePath(QStringLiteral("downloads"));
    QVERIFY(QDir().mkpath(m_folder));
    // The manager reads this per download, as the tests that change it after the manager exists
    // rely on.
    writeSetting(Keys::DefaultDownloadPath, m_folder);
    // Clears stored records so the new manager restores an empty list; restore tests insert
    // records and build their own manager afterwards.
    removeAllDownloads();
    m_scripts.clear();
    m_requested.clear();
    m_openedUrls.clear();
    m_callsPerRequest = 1;
    // Built last, after the settings and records it reads on construction are in place.
    m_manager = newManager();
}

void TestDownloadManager::cleanup()
{
    m_manager.reset();
    // Delivers pending deleteLater deletions now, so widgets and downloads released by the manager
    // are gone before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Let the engine settle the downloads destroyed with their rows.
    QTest::qWait(50);
}

std::unique_ptr<DownloadManager> TestDownloadManager::newManager()
{
    return std::make_unique<DownloadManager>([this](const QString &code) { m_scripts << code; });
}

DownloadRequest *TestDownloadManager::startDownload(const QString &path)
{
    // Counts requests first so that a request left from an earlier download is not mistaken for
    // this one.
    const int before = m_requested.size();
    m_page->download(QUrl(m_service->serviceUrl() + path));
    // Returns null on timeout; otherwise the handler has already passed the item to the manager,
    // since it calls download synchronously.
    if (!QTest::qWaitFor([&] { return m_requested.size() > before; }, DownloadTimeoutMs))
        return nullptr;
    return m_requested.last();
}

bool TestDownloadManager::waitUntilFinished(DownloadRequest *item)
{
    return item && QTest::qWaitFor([item] { return item->isFinished(); }, DownloadTimeoutMs);
}

QStringList TestDownloadManager::folderEntries() const
{
    return QDir(m_folder).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden, QDir::Name);
}

void TestDownloadManager::savesUnderAFreeName()
{
    // Occupies both "a.txt" and "a(1).txt" with empty files, so the manager must move on to the
    // next free suffix, "a(2).txt".
    for (const char *name : {"a.txt", "a(1).txt"}) {
        QFile file(QDir(m_folder).filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    DownloadRequest *item = startDownload("/download/a.txt?filekey=" + fileKeyOf(1) + "&size=5000");
    QVERIFY(item);
    // The manager shows itself as soon as it takes a download.
    QVERIFY(m_manager->isVisible());
    QVERIFY(waitUntilFinished(item));
    QCOMPARE(item->state(), DownloadRequest::DownloadCompleted);

    const QString target = QDir(m_folder).filePath(QStringLiteral("a(2).txt"));
    QCOMPARE(QFileInfo(target).size(), qint64(5000));
    QCOMPARE(m_manager->model()->rowCount(), 1);
    QCOMPARE(m_manager->findChild<QLabel *>(QStringLiteral("itemCount"))->text(), QStringLiteral("1 Download"));
    // The expected text counts kB as whole units of 1024 rounded down: 5000 / 1024 = 4.88, shown
    // as 4.
    QCOMPARE(infoLabel(row(0))->text(), QStringLiteral("4 kB-Download Completed"));
    QVERIFY(button(m_manager.get(), "cleanupButton")->isEnabled());
    // Exactly one notice: the file-downloaded script for this key, sent once the download
    // completes.
    QCOMPARE(m_scripts, QStringList{PageScripts::fileDownloaded(fileKeyOf(1))});

    const QList<StoredDownload> stored = readAllDownloads();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.at(0).filekey, fileKeyOf(1));
    QCOMPARE(stored.at(0).filename, QStringLiteral("a(2).txt"));
    QCOMPARE(stored.at(0).location, target);
    QCOMPARE(stored.at(0).fileState, int(FileFinished));
    QCOMPARE(stored.at(0).filesize, QStringLiteral("4 kB-Download Completed"));
    // The finished-key list quotes each key and ends it with a comma; for one key it reads 'key',.
    QCOMPARE(finishedFileKeys(), QLatin1Char('\'') + fileKeyOf(1) + QLatin1String("',"));
}

void TestDownloadManager::repeatedDownloadIdIsIgnored()
{
    m_callsPerRequest = 3; // as if three pages had heard the request
    DownloadRequest *item = startDownload("/download/once.txt?filekey=" + fileKeyOf(2) + "&size=100");
    QVERIFY(waitUntilFinished(item));
    // The two extra hand-overs of the same request add no row, no record and no second file.
    QCOMPARE(m_manager->model()->rowCount(), 1);
    QCOMPARE(readAllDownloads().size(), 1);
    QCOMPARE(folderEntries(), QStringList{"once.txt"});
}

void TestDownloadManager::sameNamesStartedTogether()
{
    // While it runs, the first download's data sits under a temporary name, so
    // nothing on disk tells the second one that "same.bin" is taken.
    const QString path = "/download/same.bin?size=4194304&delay=50&filekey=";
    // The size and delay keep the first download running while the second one starts.
    DownloadRequest *first = startDownload(path + fileKeyOf(3));
    QVERIFY(first);
    // Waits until data flows, so the first download has chosen its name and is writing under its
    // temporary one.
    QTRY_VERIFY_WITH_TIMEOUT(first->receivedBytes() > 0, DownloadTimeoutMs);
    QVERIFY(!QFileInfo::exists(QDir(m_folder).filePath("same.bin")));
    DownloadRequest *second = startDownload(path + fileKeyOf(4));
    QVERIFY(second);
    // The names differ although the disk shows nothing under "same.bin", so the manager itself
    // keeps track of names held by running downloads.
    QCOMPARE(first->downloadFileName(), QStringLiteral("same.bin"));
    QCOMPARE(second->downloadFileName(), QStringLiteral("same(1).bin"));

    QVERIFY(waitUntilFinished(first));
    QVERIFY(waitUntilFinished(second));
    QCOMPARE(first->state(), DownloadRequest::DownloadCompleted);
    QCOMPARE(second->state(), DownloadRequest::DownloadCompleted);
    // Both files end under their own names with full size, and no temporary file is left beside
    // them.
    QCOMPARE(folderEntries(), (QStringList{"same(1).bin", "same.bin"}));
    QCOMPARE(QFileInfo(QDir(m_folder).filePath("same.bin")).size(), qint64(4194304));
    QCOMPARE(QFileInfo(QDir(m_folder).filePath("same(1).bin")).size(), qint64(4194304));
}

void TestDownloadManager::suggestedNamesStayInTheFolder_data()
{
    // Each row pairs the name the service suggests with the only file expected in the folder
    // afterwards.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("saved");
    QTest::newRow("parent folder") << "../escaped.txt"
                                   << "escaped.txt";
    QTest::newRow("absolute") << "/etc/passwd"
                              << "passwd";
    QTest::newRow("backslashes") << "..\\..\\escaped.txt"
                                 << "escaped.txt";
    // An empty suggestion, like "..", falls back to the last segment of the address path, "x".
    QTest::newRow("empty: the name from the address") << ""
                                                      << "x";
    QTest::newRow("dot dot: the name from the address") << ".."
                                                        << "x";
    QTest::newRow("too long for the file system")
        << QString(404, QLatin1Char('n')) + ".txt" << QString(242, QLatin1Char('n')) + ".txt";
    // The right-to-left override character is replaced by an underscore, so the shown name matches
    // the real extension.
    QTest::newRow("direction override") << QString::fromUtf16(u"report\u202Etxt.exe") << "report_txt.exe";
}

void TestDownloadManager::suggestedNamesStayInTheFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, saved);
    // The download folder's parent: listing it before and after proves nothing was written beside
    // the folder.
    const QString outside = m_root->path();
    const QStringList outsideBefore = QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    DownloadRequest *item =
        startDownload("/download/x?size=100&name=" + QString::fromLatin1(QUrl::toPercentEncoding(name)));
    QVERIFY(item);
    QVERIFY(waitUntilFinished(item));

    QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), outsideBefore);
    QCOMPARE(item->state(), DownloadRequest::DownloadCompleted);
    // Canonical paths, so a symbolic link in the temporary path does not make equal folders
    // compare unequal.
    QCOMPARE(QFileInfo(item->downloadDirectory()).canonicalFilePath(), QFileInfo(m_folder).canonicalFilePath());
    QCOMPARE(folderEntries(), QStringList{saved});
}

void TestDownloadManager::unusableFolderInterrupts_data()
{
    QTest::addColumn<bool>("isFile");
    QTest::newRow("missing folder") << false;
    QTest::newRow("a file, not a folder") << true;
}

void TestDownloadManager::unusableFolderInterrupts()
{
    QFETCH(bool, isFile);
    // Never created; in the isFile case a plain file takes its path.
    const QString folder = m_root->filePath(QStringLiteral("not-there"));
    if (isFile) {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    writeSetting(Keys::DefaultDownloadPath, folder);

    DownloadRequest *item = startDownload("/download/lost.txt?filekey=" + fileKeyOf(5) + "&size=100");
    QVERIFY(item);
    // No wait is needed: the row and its interrupted text exist as soon as startDownload returns,
    // because the folder is rejected while the request is taken.
    QCOMPARE(m_manager->model()->rowCount(), 1);
    QCOMPARE(infoLabel(row(0))->text(), QStringLiteral("0 bytes of 0 bytes - interrupted"));
    // Interrupted, not stopped by the user: the row keeps its Stop and Remove
    // buttons, and "Clean up" counts it among the running ones.
    QVERIFY(!button(row(0), "stopButton")->isHidden());
    QVERIFY(!button(row(0), "removeButton")->isHidden());
    // Clean up stays disabled while the only row still counts as running.
    QVERIFY(!button(m_manager.get(), "cleanupButton")->isEnabled());
    button(row(0), "stopButton")->click(); // the user gives up on it
    QVERIFY(button(row(0), "stopButton")->isHidden());
    // Once stopped by the user, the row counts as ended and Clean up becomes available.
    QVERIFY(button(m_manager.get(), "cleanupButton")->isEnabled());
    QCOMPARE(QFileInfo(folder).isFile(), isFile);
    QCOMPARE(QFileInfo::exists(folder), isFile); // a missing folder is not created

    const QList<StoredDownload> stored = readAllDownloads();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.at(0).fileState, int(FileNotFinished));
    QCOMPARE(stored.at(0).filesize, QStringLiteral("0 bytes of 0 bytes - interrupted"));
    // A download that never ran sends no notice to the page.
    QVERIFY(m_scripts.isEmpty());
}

void TestDownloadManager::refusedFolderLeavesEarlierRecords()
{
    // The second download reuses this key, to show that a refused one leaves the earlier record
    // and its finished state alone.
    const QString key = fileKeyOf(9);
    DownloadRequest *first = startDownload("/download/kept.txt?filekey=" + key + "&size=100");
    QVERIFY(waitUntilFinished(first));
    QCOMPARE(readAllDownloads().at(0).fileState, int(FileFinished));

    writeSetting(Keys::DefaultDownloadPath, m_root->filePath(QStringLiteral("not-there")));
    QVERIFY(startDownload("/download/kept.txt?filekey=" + key + "&size=100"));
    QCOMPARE(m_manager->model()->rowCount(), 2);
    const QList<StoredDownload> stored = readAllDownloads();
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored.at(0).fileState, int(FileFinished)); // the file is still on disk
    QCOMPARE(stored.at(0).filesize, QStringLiteral("100 bytes-Download Completed"));
    QCOMPARE(stored.at(1).fileState, int(FileNotFinished));
    QCOMPARE(stored.at(1).filesize, QStringLiteral("0 bytes of 0 bytes - interrupted"));
    // The finished-key list still holds the key once, from the first download only.
    QCOMPARE(finishedFileKeys(), QLatin1Char('\'') + key + QLatin1String("',"));
}

void TestDownloadManager::fileThatCannotBeCreatedEndsTheRow()
{
    // A folder so deep that the file fits but the engine's running file
    // (its name followed by ".download") is beyond what a path may be.
    QString folder = m_folder;
    // Appends 101-character segments (slash plus 100 "d") while a whole one still fits under 3979
    // characters; the next line pads with one last segment to exactly 4080.
    while (folder.size() < 4080 - 101)
        folder += QLatin1Char('/') + QString(100, QLatin1Char('d'));
    folder += QLatin1Char('/') + QString(4080 - folder.size() - 1, QLatin1Char('e'));
    QCOMPARE(folder.size(), 4080);
    QVERIFY(QDir().mkpath(folder));
    writeSetting(Keys::DefaultDownloadPath, folder);

    // With "/deep0.txt" the file's path is 4090 characters; adding ".download" makes the running
    // file's path 4099.
    DownloadRequest *item = startDownload("/download/deep0.txt?filekey=" + fileKeyOf(14) + "&size=100");
    QVERIFY(item);
    const bool ended = QTest::qWaitFor(
        [this] { return infoLabel(row(0))->text().contains(QLatin1String(" - interrupted: ")); }, DownloadTimeoutMs);
    QVERIFY2(ended, qPrintable(infoLabel(row(0))->text()));
    // The label ends with the engine's own interrupt reason, taken from the request itself.
    QVERIFY(infoLabel(row(0))->text().endsWith(QLatin1String(": ") + item->interruptReasonString()));
    const QList<StoredDownload> stored = readAllDownloads();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.at(0).fileState, int(FileNotFinished));
    // The stored size text is exactly what the row shows.
    QCOMPARE(stored.at(0).filesize, infoLabel(row(0))->text());
}

void TestDownloadManager::anotherSitesDownloadHasNoKey()
{
    // The stand-in under its other name: the same server, another origin.
    const QUrl foreign(QStringLiteral("http://localhost:%1/download/theirs.txt?filekey=%2&size=10")
                           .arg(m_service->servicePort())
                           .arg(fileKeyOf(15)));
    // Same as startDownload, but with a full address on localhost instead of the service URL.
    const int before = m_requested.size();
    m_page->download(foreign);
    QTRY_VERIFY_WITH_TIMEOUT(m_requested.size() > before, DownloadTimeoutMs);
    QVERIFY(waitUntilFinished(m_requested.last()));
    QCOMPARE(m_requested.last()->state(), DownloadRequest::DownloadCompleted);

    // A download from another origin keeps no file key, even though the address carries one.
    QCOMPARE(row(0)->fileKey(), QString());
    QCOMPARE(folderEntries(), QStringList{"theirs.txt"});
    const QList<StoredDownload> stored = readAllDownloads();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.at(0).filekey, QString());
    QCOMPARE(stored.at(0).fileState, int(FileFinished));
    QVERIFY(m_scripts.isEmpty()); // the page hears nothing of it

    button(row(0), "removeButton")->click();
    // Removing such a row sends nothing to the page either.
    QVERIFY(m_scripts.isEmpty());
}

void TestDownloadManager::stopEndsAsStopped()
{
    DownloadRequest *item = startDownload("/download/slow.bin?size=8388608&delay=100&filekey=" + fileKeyOf(6));
    QVERIFY(item);
    QPushButton *stop = button(row(0), "stopButton");
    QVERIFY(stop->isEnabled());
    QVERIFY(!button(m_manager.get(), "cleanupButton")->isEnabled());
    // Stops only after data has arrived, so the cancel hits a running transfer.
    QTRY_VERIFY_WITH_TIMEOUT(item->receivedBytes() > 0, DownloadTimeoutMs);

    stop->click();
    QVERIFY(waitUntilFinished(item));
    QCOMPARE(item->state(), DownloadRequest::DownloadCancelled);
    QVERIFY(!stop->isEnabled());
    // The total of 8388608 bytes is shown as "8 MB"; the part before it depends on how much
    // arrived.
    QVERIFY(infoLabel(row(0))->text().endsWith(QLatin1String(" of 8 MB - Stopped")));
    QVERIFY(button(m_manager.get(), "cleanupButton")->isEnabled());
    // A stopped download is recorded as not finished and is never announced as downloaded.
    QCOMPARE(readAllDownloads().at(0).fileState, int(FileNotFinished));
    QVERIFY(m_scripts.isEmpty());
}

void TestDownloadManager::unknownSizeShowsBusyBar()
{
    DownloadRequest *item =
        startDownload("/download/live.csv?size=8388608&delay=40&nolength=1&filekey=" + fileKeyOf(8));
    QVERIFY(item);
    auto *bar = row(0)->findChild<QProgressBar *>(QStringLiteral("progressBar"));
    // Waits for both data and label text, so the row has been updated at least once.
    QTRY_VERIFY_WITH_TIMEOUT(item->receivedBytes() > 0 && !infoLabel(row(0))->text().isEmpty(), DownloadTimeoutMs);
    QVERIFY(!item->isFinished());
    // A QProgressBar whose maximum is 0 shows a busy indicator instead of a percentage.
    QCOMPARE(bar->maximum(), 0);
    QVERIFY2(infoLabel(row(0))->text().contains(QLatin1String(" of Unknown size")),
             qPrintable(infoLabel(row(0))->text()));
    // Without a total there is no remaining-time estimate.
    QVERIFY(!infoLabel(row(0))->text().contains(QLatin1String("remaining")));
    QVERIFY(waitUntilFinished(item));
    // On completion the label switches to the received size.
    QCOMPARE(infoLabel(row(0))->text(), QStringLiteral("8 MB-Download Completed"));
}

void TestDownloadManager::removeDropsRowAndRecord()
{
    DownloadRequest *item = startDownload("/download/gone.txt?filekey=" + fileKeyOf(7) + "&size=10");
    QVERIFY(waitUntilFinished(item));
    // Drops the completion notice, so only the removal's script is compared.
    m_scripts.clear();

    button(row(0), "removeButton")->click();
    QCOMPARE(m_manager->model()->rowCount(), 0);
    QCOMPARE(m_manager->findChild<QLabel *>(QStringLiteral("itemCount"))->text(), QStringLiteral("0 Downloads"));
    QVERIFY(readAllDownloads().isEmpty());
    QCOMPARE(m_scripts, QStringList{PageScripts::fileRemoved(fileKeyOf(7))});
    QVERIFY(QFileInfo::exists(QDir(m_folder).filePath("gone.txt"))); // the file itself stays
}

void TestDownloadManager::restoreMarksMissingFiles()
{
    const QString present = QDir(m_folder).filePath(QStringLiteral("present.txt"));
    QFile file(present);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString missing = QDir(m_folder).filePath(QStringLiteral("missing.txt"));
    const QStringList keys{fileKeyOf(10), fileKeyOf(11), fileKeyOf(12)};
    const QStringList locations{present, missing, missing};
    for (int i = 0; i < 3; ++i)
        QVERIFY(insertDownload({keys[i], QFileInfo(locations[i]).fileName(), QString(), locations[i], "done"}));
    updateFileState(FileFinished, keys[0]);
    // The third record keeps its initial state, so of the two missing files only the second one
    // was ever finished.
    updateFileState(FileFinished, keys[1]);                                             // finished, but deleted since
    QVERIFY(insertDownload({fileKeyOf(13), QString(), QString(), present, QString()})); // no name: not listed

    m_scripts.clear();
    // A new manager restores its list from the records.
    m_manager = newManager();
    QCOMPARE(m_manager->model()->rowCount(), 3);
    // Only the finished record whose file has gone triggers a removal notice; the unfinished one
    // with a missing file does not.
    QCOMPARE(m_scripts, QStringList{PageScripts::fileRemoved(keys[1])});
    QStringList stateOfKeys;
    for (const StoredDownload &stored : readAllDownloads())
        stateOfKeys << stored.filekey + ':' + QString::number(stored.fileState);
    // Expected states after restore: 1 for the finished file still present, 2 for the finished one
    // now gone, 0 for the rest, including the unlisted record without a name.
    QCOMPARE(stateOfKeys, (QStringList{keys[0] + ":1", keys[1] + ":2", keys[2] + ":0", fileKeyOf(13) + ":0"}));

    // Newest first, each in the ended look with its stored text.
    QCOMPARE(row(0)->fileKey(), keys[2]);
    // Newest first: keys[2] was inserted last and takes row 0, keys[0] the bottom row.
    QCOMPARE(row(2)->fileKey(), keys[0]);
    // Restored rows show the text stored with their record.
    QCOMPARE(infoLabel(row(1))->text(), QStringLiteral("done"));
    QVERIFY(!button(row(1), "stopButton")->isEnabled());
    QVERIFY(button(m_manager.get(), "cleanupButton")->isEnabled());
    QCOMPARE(m_manager->findChild<QLabel *>(QStringLiteral("itemCount"))->text(), QStringLiteral("3 Downloads"));
}

void TestDownloadManager::deleteKeyRemovesUntilNextStart()
{
    // Two records sharing the name "f.txt", so only the key tells them apart.
    for (int i = 0; i < 2; ++i)
        QVERIFY(insertDownload({fileKeyOf(20 + i), "f.txt", QString(), m_folder + "/f.txt", QString()}));
    m_manager = newManager();
    m_scripts.clear();
    auto *view = m_manager->findChild<EditTableView *>(QStringLiteral("downloadsView"));
    // Selects the bottom row before pressing Delete.
    view->setCurrentIndex(m_manager->model()->index(1, 0));

    // Delete only hides the row for this session: records stay and the page hears nothing, so the
    // next manager lists both again.
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(m_manager->model()->rowCount(), 1);
    QCOMPARE(view->currentIndex().row(), 0); // the row above takes over
    QVERIFY(view->selectionModel()->isRowSelected(0, QModelIndex()));
    QCOMPARE(readAllDownloads().size(), 2);
    QVERIFY(m_scripts.isEmpty());

    m_manager = newManager();
    QCOMPARE(m_manager->model()->rowCount(), 2);
}

void TestDownloadManager::cleanupButtonRule()
{
    QPushButton *cleanupButton = button(m_manager.get(), "cleanupButton");
    QVERIFY(!cleanupButton->isEnabled());
    // The empty list reads "0 Items" before anything happened; after rows are removed it reads "0
    // Downloads".
    QCOMPARE(m_manager->findChild<QLabel *>(QStringLiteral("itemCount"))->text(), QStringLiteral("0 Items"));

    // Slow enough to still be running when the quick one ends.
    DownloadRequest *slow = startDownload("/download/slow.bin?size=8388608&delay=100&filekey=" + fileKeyOf(30));
    DownloadRequest *quick = startDownload("/download/quick.txt?size=10&filekey=" + fileKeyOf(31));
    QVERIFY(!cleanupButton->isEnabled()); // every row is running
    QVERIFY(waitUntilFinished(quick));
    QVERIFY(cleanupButton->isEnabled()); // one row has ended
    QVERIFY(!slow->isFinished());

    m_scripts.clear();
    // A QPointer turns null when the request object is destroyed, so the test can watch it go
    // without holding a dangling pointer.
    QPointer<DownloadRequest> running(slow);
    cleanupButton->click();
    QCOMPARE(m_manager->model()->rowCount(), 0);
    QCOMPARE(m_manager->findChild<QLabel *>(QStringLiteral("itemCount"))->text(), QStringLiteral("0 Downloads"));
    QVERIFY(readAllDownloads().isEmpty());
    // Clean up sends a single clean-up script instead of one removal per row.
    QCOMPARE(m_scripts, QStringList{PageScripts::cleanUp()});
    QTRY_VERIFY(running.isNull()); // the running download went with its row
    // The button stays enabled on the empty list.
    QVERIFY(cleanupButton->isEnabled());

    cleanupButton->click(); // on the empty list: nothing
    QCOMPARE(m_scripts.size(), 1);
}

void TestDownloadManager::importsTheOlderList()
{
    const QString group = QLatin1String(SettingGroups::DownloadManagerLegacy);
    // The count tells the import how many indexed entries to read; with 3 it reads indexes 0 to 2.
    writeSetting(Keys::LegacyDownloadCount, 3);
    // The middle entry has no URL.
    const QStringList urls{"http://h/a?filekey=" + fileKeyOf(40), QString(), "http://h/c?filekey=" + fileKeyOf(42)};
    for (int i = 0; i < 3; ++i) {
        const QString prefix = QString::fromLatin1(Keys::LegacyDownloadPrefix).arg(i);
        writeSetting(group, prefix + "url", QVariant(urls[i]));
        writeSetting(group, prefix + "location", QVariant(m_folder + QStringLiteral("/file%1.txt").arg(i)));
        writeSetting(group, prefix + "filesize", QVariant(QStringLiteral("%1 kB-Download Completed").arg(i)));
        writeSetting(group, prefix + "filekey", QVariant(fileKeyOf(40 + i)));
    }

    m_manager = newManager();
    const QList<StoredDownload> stored = readAllDownloads();
    QCOMPARE(stored.size(), 2);                    // the entry without a url is skipped
    QCOMPARE(stored.at(0).filekey, fileKeyOf(42)); // from the last index down
    QCOMPARE(stored.at(0).filename, QStringLiteral("file2.txt"));
    // The second stored record is entry 0, because entries are taken from the last index down.
    QCOMPARE(stored.at(1).filesize, QStringLiteral("0 kB-Download Completed"));
    // After importing, the count and the indexed entries are removed from the settings.
    QVERIFY(!hasSetting(Keys::LegacyDownloadCount));
    QVERIFY(!hasSetting(group, QStringLiteral("download_0_url")));

    m_manager = newManager(); // nothing left to import
    QCOMPARE(readAllDownloads().size(), 2);
}

void TestDownloadManager::olderListWithoutCountIsRemoved()
{
    const QString group = QLatin1String(SettingGroups::DownloadManagerLegacy);
    writeSetting(group, QStringLiteral("download_0_url"), QVariant(QStringLiteral("http://h/a?filekey=x")));
    writeSetting(group, QStringLiteral("download_0_location"), QVariant(m_folder + QStringLiteral("/a.txt")));
    // An unrelated key in the same group.
    writeSetting(group, QStringLiteral("leftover"), QVariant(1));

    m_manager = newManager();
    QVERIFY(readAllDownloads().isEmpty()); // no count: nothing to import
    QVERIFY(!hasSetting(group, QStringLiteral("download_0_url")));
    // The whole group is removed, including keys that are not part of any entry.
    QVERIFY(!hasSetting(group, QStringLiteral("leftover")));
}

void TestDownloadManager::databaseStaysInTheDataFolder()
{
    // The folder the records have always been in on this system.
    QCOMPARE(QDir::fromNativeSeparators(WebApplication::databasePath()),
             QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                 QLatin1String("/Kestrelhub/Kestrelhub/kestrelhub"));
    // The open default connection uses that same file, so every record the tests read or write
    // goes there.
    QCOMPARE(QDir::fromNativeSeparators(QSqlDatabase::database().databaseName()),
             QDir::fromNativeSeparators(WebApplication::databasePath()));
}

void TestDownloadManager::doubleClickAndFolderOpenTheFile()
{
    // One record whose file exists and one whose file was never written.
    const QString present = QDir(m_folder).filePath(QStringLiteral("here.txt"));
    QFile file(present);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString missing = QDir(m_folder).filePath(QStringLiteral("gone.txt"));
    QVERIFY(insertDownload({fileKeyOf(50), "here.txt", QString(), present, QString()}));
    QVERIFY(insertDownload({fileKeyOf(51), "gone.txt", QString(), missing, QString()}));
    m_manager = newManager();
    auto *view = m_manager->findChild<EditTableView *>(QStringLiteral("downloadsView"));

    // Row 0 is the newest: the missing file.
    emit view->doubleClicked(m_manager->model()->index(0, 0));
    emit view->doubleClicked(m_manager->model()->index(1, 0));
    button(row(0), "openButton")->click();
    // A row with a missing file opens its folder, on both double-click and the open button; a
    // present file is opened itself.
    QCOMPARE(m_openedUrls,
             (QList<QUrl>{QUrl::fromLocalFile(m_folder), QUrl::fromLocalFile(present), QUrl::fromLocalFile(m_folder)}));
}

void TestDownloadManager::longListGetsRowWidgetsInView()
{
    // Forty records, each with its own info text; the last inserted becomes row 0.
    for (int i = 0; i < 40; ++i)
        QVERIFY(insertDownload({fileKeyOf(70 + i), QStringLiteral("f%1.txt").arg(i), QString(),
                                m_folder + QStringLiteral("/f%1.txt").arg(i), QStringLiteral("info %1").arg(i)}));
    m_manager = newManager();
    DownloadModel *model = m_manager->model();
    QCOMPARE(model->rowCount(), 40);
    QCOMPARE(m_manager->findChild<QLabel *>(QStringLiteral("itemCount"))->text(), QStringLiteral("40 Downloads"));
    QVERIFY(!model->widgetAt(0)); // nothing is built while the list is not shown

    m_manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_manager.get()));
    // Once shown, rows in view get their widgets; row 0 is the newest record, "info 39".
    QVERIFY(model->widgetAt(0));
    QCOMPARE(infoLabel(model->widgetAt(0))->text(), QStringLiteral("info 39"));
    // Rows out of view still have none.
    QVERIFY(!model->widgetAt(39));

    auto *view = m_manager->findChild<EditTableView *>(QStringLiteral("downloadsView"));
    view->scrollToBottom();
    // Widgets are built after scrolling, so the check is retried until the bottom row has one.
    QTRY_VERIFY(model->widgetAt(39));
    QCOMPARE(infoLabel(model->widgetAt(39))->text(), QStringLiteral("info 0"));
    QCOMPARE(model->widgetAt(39)->fileKey(), fileKeyOf(70));
    QVERIFY(model->widgetAt(39)->isVisible());

    // A removal pulls the next rows into view; they get their widgets too.
    view->scrollToTop();
    QTRY_VERIFY(view->rowAt(0) == 0);
    // The last row the viewport shows; the check after it confirms the next row has no widget yet.
    const int lastInView = view->rowAt(view->viewport()->height() - 1);
    QVERIFY(lastInView > 0 && !model->widgetAt(lastInView + 1));
    row(0)->findChild<QPushButton *>(QStringLiteral("removeButton"))->click();
    // After removing row 0 the rows shift up, and the row that moves into view at lastInView gets
    // a widget.
    QTRY_VERIFY(model->widgetAt(lastInView));
    QCOMPARE(readAllDownloads().size(), 39);
}

void TestDownloadManager::largeSizesOnTheRow()
{
    // A row built without any download, to feed it sizes directly.
    DownloadWidget widget(nullptr);
    const qint64 GiB = qint64(1) << 30;
    // 3 GiB and 5 GiB, both beyond the range of int.
    widget.updateDataReadProgress(3 * GiB, 5 * GiB);
    auto *bar = widget.findChild<QProgressBar *>(QStringLiteral("progressBar"));
    QVERIFY(bar->maximum() > 0);
    // The expected value is 1073741824 (3 GiB / 3), which fits in an int while 3221225472 does
    // not.
    QCOMPARE(bar->value(), int(3 * GiB / 3));
    // MB are units of 1024 * 1024: 3 GiB reads as 3072 MB, 5 GiB as 5120 MB.
    QVERIFY(infoLabel(&widget)->text().contains(QLatin1String("3072 MB of 5120 MB")));
    QVERIFY(!infoLabel(&widget)->text().contains(QLatin1String("inf")));
}

void TestDownloadManager::corruptDatabaseStillSavesAndLists()
{
    QSqlDatabase db = QSqlDatabase::database();
    const QString original = db.databaseName();
    const QString corrupt = m_root->filePath(QStringLiteral("corrupt"));
    // 1500 bytes of plain text, which cannot be read as a database.
    const QByteArray garbage = QByteArray("not a database ").repeated(100);
    {
        QFile file(corrupt);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    // Points the default connection at the unreadable file; the result of open is not checked.
    db.close();
    db.setDatabaseName(corrupt);
    db.open();

    m_manager = newManager();
    DownloadRequest *item = startDownload("/download/saved.txt?filekey=" + fileKeyOf(60) + "&size=10");
    QVERIFY(waitUntilFinished(item));
    QCOMPARE(item->state(), DownloadRequest::DownloadCompleted);
    QCOMPARE(m_manager->model()->rowCount(), 1);
    // The download still completes, its row is listed, and the page is notified despite the
    // unusable records.
    QCOMPARE(m_scripts, QStringList{PageScripts::fileDownloaded(fileKeyOf(60))});
    QFile file(corrupt);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is left byte for byte as written: the manager neither overwrites nor replaces it.
    QCOMPARE(file.readAll(), garbage);

    // Puts the original database back for the tests that follow.
    db.close();
    db.setDatabaseName(original);
    QVERIFY(db.open());
}

KH_TEST_WEBAPP_MAIN(TestDownloadManager)
#include "tst_downloadmanager.moc"
