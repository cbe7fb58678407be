// The real client crashed twice right after starting: the third start is a
// safe one, which the user sees as a bar over the page; "Restart Normally"
// brings the normal client back, and no stored setting changed. (The engine
// renders in the client's process and starts its helpers with an environment
// of its own, so the software switch cannot be read from outside; the
// client's start record says which mode it runs in.)

#include "e2esession.h"
#include "settings/settings.h"
#include "testenvironment.h"
#include "xwindows.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QSettings>

#include <csignal>

namespace {

// The bar's background, as its style sheet paints it.
const QRgb BarColor = qRgb(0xff, 0xf3, 0xcd);

QByteArray environmentValue(qint64 pid, const QByteArray &name)
{
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    for (const QByteArray &entry : file.readAll().split('\0'))
        if (entry.startsWith(QByteArray(name + '=')))
            return entry.mid(name.size() + 1);
    return QByteArray();
}

// The client processes running in this profile.
QList<qint64> clientsIn(const QString &home)
{
    QList<qint64> found;
    const QString binary = QFileInfo(QStringLiteral(KH_CLIENT_BINARY)).canonicalFilePath();
    QDirIterator entries(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        bool isPid = false;
        const qint64 pid = entries.fileName().toLongLong(&isPid);
        if (isPid && QFileInfo(entries.filePath() + QStringLiteral("/exe")).symLinkTarget() == binary &&
            environmentValue(pid, "HOME") == QFile::encodeName(home))
            found << pid;
    }
    return found;
}

// What the screen shows of the process's largest window.
QImage windowImage(qint64 pid, QRect *where = nullptr)
{
    QRect largest;
    for (const XWindows::Window &window : XWindows::visibleWindows(pid))
        if (window.geometry.width() * window.geometry.height() > largest.width() * largest.height())
            largest = window.geometry;
    if (where)
        *where = largest;
    if (largest.isEmpty())
        return QImage();
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, largest.x(), largest.y(), largest.width(), largest.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The rows of the image that are mostly the bar's colour.
QList<int> barRows(const QImage &image)
{
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        int matching = 0;
        for (int x = 0; x < image.width(); ++x)
            matching += (image.pixel(x, y) & 0xffffff) == (BarColor & 0xffffff);
        if (matching * 2 > image.width())
            rows << y;
    }
    return rows;
}

// The middle of the right-most thing on the bar: its button.
QPoint barButton(const QImage &image, const QList<int> &rows)
{
    const int y = rows.at(rows.size() / 2);
    int right = image.width() - 1;
    while (right > 0 && (image.pixel(right, y) & 0xffffff) == (BarColor & 0xffffff))
        --right;
    int left = right;
    while (left > 0 && (image.pixel(left, y) & 0xffffff) != (BarColor & 0xffffff))
        --left;
    return QPoint((left + right) / 2, y);
}

} // namespace

class TestSafeModeEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void twoCrashedStartsMakeTheThirdSafe()
    {
        QVERIFY(m_session.startService());
        // Without the crash handler the crash ends the process at once and no
        // reporter window comes up; the start record does not care how.
        m_session.setClientSetting(Keys::IsEnablePrivateDeployment, true);
        const QString settingsFile = m_session.clientSettingsPath();
        const auto storedSettings = [&settingsFile] {
            QSettings settings(settingsFile, QSettings::IniFormat);
            QStringList values;
            for (const SettingKey &key : {Keys::IsSoftwareRender, Keys::EnableOpenSoftware, Keys::EnableQuickAction,
                                          Keys::EnableScreenShortcut, Keys::CheckSpelling, Keys::UpdatePolicy})
                values
                    << settings.value(QLatin1String(key.group) + QLatin1Char('/') + QLatin1String(key.key)).toString();
            return values;
        };
        const QStringList settingsBefore = storedSettings();

        for (int crash = 0; crash < 2; ++crash) {
            m_session.resetEvents();
            QVERIFY(m_session.startClient());
            QVERIFY(!m_session.waitForEvent(QStringLiteral("load"), 60000).isEmpty());
            QCOMPARE(recordedSafeMode(), false);
            ::kill(pid_t(m_session.client()->processId()), SIGSEGV);
            QVERIFY(m_session.client()->waitForFinished(20000));
            QCOMPARE(m_session.client()->exitStatus(), QProcess::CrashExit);
        }

        m_session.resetEvents();
        QVERIFY(m_session.startClient());
        const qint64 safePid = m_session.client()->processId();
        QVERIFY(!m_session.waitForEvent(QStringLiteral("load"), 60000).isEmpty());
        // The client notes that it runs in safe mode (software rendering,
        // no hot keys, no update check, no user dictionary).
        QCOMPARE(recordedSafeMode(), true);
        QList<int> rows;
        QImage image;
        QRect window;
        QTRY_VERIFY_WITH_TIMEOUT(!(rows = barRows(image = windowImage(safePid, &window))).isEmpty(), 20000);
        if (qEnvironmentVariableIsSet("KH_SCREENSHOT_DIR"))
            image.save(qEnvironmentVariable("KH_SCREENSHOT_DIR") + QLatin1String("/safemode-bar.png"));

        m_session.resetEvents();
        const QPoint button = window.topLeft() + barButton(image, rows);
        XWindows::xdotool({QStringLiteral("mousemove"), QString::number(button.x()), QString::number(button.y())});
        XWindows::xdotool({QStringLiteral("click"), QStringLiteral("1")});
        QVERIFY(m_session.client()->waitForFinished(30000));
        QCOMPARE(m_session.client()->exitStatus(), QProcess::NormalExit);

        // The client that "Restart Normally" started.
        QList<qint64> restarted;
        QTRY_VERIFY_WITH_TIMEOUT(!(restarted = clientsIn(m_environment.home())).isEmpty(), 20000);
        m_restarted = restarted.first();
        QVERIFY(!m_session.waitForEvent(QStringLiteral("load"), 60000).isEmpty());
        QCOMPARE(recordedSafeMode(), false);
        // Started with the environment the safe client was given, not with
        // the engine switched off the GPU as safe mode left it.
        QVERIFY(!environmentValue(m_restarted, "QTWEBENGINE_CHROMIUM_FLAGS").split(' ').contains("--disable-gpu"));
        QTRY_VERIFY_WITH_TIMEOUT(!windowImage(m_restarted).isNull(), 20000);
        QVERIFY(barRows(windowImage(m_restarted)).isEmpty());

        QCOMPARE(storedSettings(), settingsBefore);
    }

    void cleanupTestCase()
    {
        if (m_restarted <= 0)
            return;
        ::kill(pid_t(m_restarted), SIGTERM);
        // Gone before the profile folder is removed.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(QStringLiteral("/proc/%1").arg(m_restarted)), 20000);
    }

private:
    // What the running client noted of itself in its start record.
    bool recordedSafeMode() const
    {
        QFile record(TestEnvironment::isolatedEnvironment(m_environment.root()).value(QStringLiteral("XDG_DATA_HOME")) +
                     QLatin1String("/Kestrelhub/Kestrelhub/start-record.json"));
        if (!record.open(QIODevice::ReadOnly))
            return false;
        return QJsonDocument::fromJson(record.readAll()).object().value(QLatin1String("safeMode")).toBool();
    }

    TestEnvironment m_environment;
    E2eSession m_session{m_environment.root()};
    qint64 m_restarted = 0;
};

KH_TEST_MAIN(TestSafeModeEndToEnd)
#include "tst_safemode_e2e.moc"
