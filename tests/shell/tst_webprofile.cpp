#include "shell/webprofile.h"
#include "testenvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>

namespace
{

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Every file below `folder`, relative to it, sorted.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

// The Qt 6 build's first start takes over the Qt 5 build's engine storage.
class TestWebProfile : public QObject
{
    Q_OBJECT

private slots:
    // What a user's Qt 5 engine folder holds: site data is copied, the
    // engine's caches (at any depth) are not, and nothing outside is reached.
    void copiesSiteDataButNotCaches()
    {
        QTemporaryDir dir;
        const QString from = dir.filePath(QStringLiteral("Default"));
        const QString to = dir.filePath(QStringLiteral("Qt6"));
        for (const char *kept :
             {"Cookies", "Cookies-journal", "Visited Links", "Local Storage/leveldb/000003.log",
              "IndexedDB/http_127.0.0.1_8080.indexeddb.leveldb/CURRENT", "Service Worker/Database/MANIFEST-000001",
              "Service Worker/CacheStorage/index.txt", ".hidden"})
            QVERIFY(writeFile(from + QLatin1Char('/') + QLatin1String(kept), QByteArray("data of ") + kept));
        for (const char *cache : {"GPUCache/data_0", "Code Cache/js/index", "Cache/index", "ShaderCache/x",
                                  "Service Worker/ScriptCache/index"})
            QVERIFY(writeFile(from + QLatin1Char('/') + QLatin1String(cache), "cache"));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("outside/secret")), "not the engine's"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("outside")), from + QLatin1String("/link")));

        QVERIFY(WebProfile::adoptStorage(from, to));
        QCOMPARE(filesBelow(to),
                 (QStringList{".hidden", "Cookies", "Cookies-journal",
                              "IndexedDB/http_127.0.0.1_8080.indexeddb.leveldb/CURRENT",
                              "Local Storage/leveldb/000003.log", "Service Worker/CacheStorage/index.txt",
                              "Service Worker/Database/MANIFEST-000001", "Visited Links"}));
        QCOMPARE(readFile(to + QLatin1String("/Local Storage/leveldb/000003.log")),
                 QByteArray("data of Local Storage/leveldb/000003.log"));
        QVERIFY(!QFileInfo::exists(to + QLatin1String(".partial")));
        // The source stays as it was, for the Qt 5 build.
        QVERIFY(QFileInfo::exists(from + QLatin1String("/GPUCache/data_0")));
        QCOMPARE(readFile(from + QLatin1String("/Cookies")), QByteArray("data of Cookies"));
    }

    // Once the Qt 6 build has storage of its own, it is never replaced.
    void keepsExistingStorage()
    {
        QTemporaryDir dir;
        const QString from = dir.filePath(QStringLiteral("Default"));
        const QString to = dir.filePath(QStringLiteral("Qt6"));
        QVERIFY(writeFile(from + QLatin1String("/Cookies"), "old"));
        QVERIFY(writeFile(to + QLatin1String("/Cookies"), "newer"));
        QVERIFY(!WebProfile::adoptStorage(from, to));
        QCOMPARE(readFile(to + QLatin1String("/Cookies")), QByteArray("newer"));
    }

    // No Qt 5 storage: nothing to copy, and the engine starts afresh.
    void nothingToAdopt()
    {
        QTemporaryDir dir;
        QVERIFY(
            !WebProfile::adoptStorage(dir.filePath(QStringLiteral("Default")), dir.filePath(QStringLiteral("Qt6"))));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("Qt6"))));
    }

    // A copy cut short (the client was killed) is not taken for storage: the
    // next start copies again, whole.
    void interruptedCopyIsRedone()
    {
        QTemporaryDir dir;
        const QString from = dir.filePath(QStringLiteral("Default"));
        const QString to = dir.filePath(QStringLiteral("Qt6"));
        QVERIFY(writeFile(from + QLatin1String("/Cookies"), "cookies"));
        QVERIFY(writeFile(from + QLatin1String("/Local Storage/leveldb/CURRENT"), "storage"));
        QVERIFY(writeFile(to + QLatin1String(".partial/Cookies"), "half"));
        QVERIFY(WebProfile::adoptStorage(from, to));
        QCOMPARE(filesBelow(to), (QStringList{"Cookies", "Local Storage/leveldb/CURRENT"}));
        QCOMPARE(readFile(to + QLatin1String("/Cookies")), QByteArray("cookies"));
    }

    // The client's profile keeps its data on disk, in its build's folder;
    // for Qt 5 that is where the engine's default profile has always kept it.
    void profileIsPersistentInItsBuildsFolder()
    {
        QWebEngineProfile *profile = WebProfile::instance();
        QVERIFY(!profile->isOffTheRecord());
        QCOMPARE(profile->persistentStoragePath(), WebProfile::storagePath(QLibraryInfo::version().majorVersion()));
        QCOMPARE(profile->persistentCookiesPolicy(), QWebEngineProfile::AllowPersistentCookies);
        QCOMPARE(profile->httpCacheType(), QWebEngineProfile::DiskHttpCache);
    }
};

KH_WEBAPP_MAIN(TestWebProfile, false)
#include "tst_webprofile.moc"
