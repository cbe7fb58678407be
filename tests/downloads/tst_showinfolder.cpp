/*
 * Tests showFileInFolder on a session bus of the test's own. With a file manager registered, the
 * file's URI goes to it over D-Bus; without one, the folder is opened through the desktop URL
 * handler. A fake file manager records each ShowItems call, and the test installs its own handler
 * for file URLs that records the URLs instead of opening them. Case order matters: the first
 * registers and then drops the file-manager name, and the second waits until that name is gone.
 */
#include "downloads/showinfolder.h"
#include "testenvironment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

// Stands in for a file manager on the session bus.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // Every URI received across calls, in arrival order.
    QStringList shownItems;

public slots:
    // Named and typed as the interface's method, so ExportAllSlots publishes it; the startup id is
    // ignored.
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId)
        shownItems += uris;
    }
};

// "Folder": the file manager over D-Bus, or the folder when none answers.
class TestShowInFolder : public QObject
{
    Q_OBJECT

public slots:
    // Handler for file URLs, so a folder the code would open is recorded rather than launched.
    void openedUrl(const QUrl &url) { m_opened << url; }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void fileManagerSelectsTheFile();
    void withoutFileManagerTheFolderOpens();

private:
    QTemporaryDir m_folder;
    QString m_file;
    QList<QUrl> m_opened;
};

void TestShowInFolder::initTestCase()
{
    // The test runs on a session bus of its own (see CMakeLists.txt), so no
    // real file manager takes part.
    QVERIFY(QDBusConnection::sessionBus().isConnected());

    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openedUrl");
    // Spaces and a non-ASCII letter in the name check that the URI is percent-encoded.
    m_file = m_folder.filePath(QStringLiteral("a b é.txt"));
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

void TestShowInFolder::cleanupTestCase()
{
    // Removed so the handler does not outlive this object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void TestShowInFolder::init()
{
    m_opened.clear();
}

void TestShowInFolder::fileManagerSelectsTheFile()
{
    // A connection of its own, so it can be dropped at the end without touching the default
    // session bus.
    QDBusConnection fileManagerBus = QDBusConnection::connectToBus(
        QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS")), QStringLiteral("file-manager"));
    FakeFileManager fileManager;
    QVERIFY(fileManagerBus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                          QDBusConnection::ExportAllSlots));
    QVERIFY(fileManagerBus.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    QObject owner;
    showFileInFolder(m_file, &owner);
    const QString uri = QUrl::fromLocalFile(m_file).toString(QUrl::FullyEncoded);
    // For example "a b é.txt" becomes a%20b%20%C3%A9.txt, since é is two UTF-8 bytes.
    QVERIFY(uri.endsWith(QLatin1String("/a%20b%20%C3%A9.txt")));
    QTRY_COMPARE(fileManager.shownItems, QStringList{uri});
    // Gives a fallback opening time to show up; none may appear once the file manager has
    // answered.
    QTest::qWait(100);
    QVERIFY(m_opened.isEmpty());

    // Giving up the name lets the next case run with no file manager.
    fileManagerBus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
}

void TestShowInFolder::withoutFileManagerTheFolderOpens()
{
    // Polled, since the bus may report the name as released only after the previous case has
    // ended.
    QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.freedesktop.FileManager1")));
    QObject owner;
    showFileInFolder(m_file, &owner);
    // The fallback opens the folder holding the file, not the file itself.
    QTRY_COMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(m_folder.path())});
}

KH_TEST_MAIN(TestShowInFolder)
#include "tst_showinfolder.moc"
