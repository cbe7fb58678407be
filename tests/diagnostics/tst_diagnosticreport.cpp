/*
 * Tests the pieces of the diagnostic report: TarArchive building, DiagnosticReport's secret-key
 * filter and settings text, the user-agent version parser, and DiagnosticReportDialog saving a
 * full archive from a profile seeded with secrets. Archives are judged by unpacking them with the
 * system tar and by searching their raw bytes for every seeded secret. DiagnosticLog::install runs
 * first so that qWarning output is captured and can later appear, with secrets removed, in
 * log.txt. MessageBox::clearShownBoxes runs before each test so a count of shown boxes only sees
 * that test's own boxes.
 */
#include "app/diagnosticlog.h"
#include "app/messagebox.h"
#include "app/translationfiles.h"
#include "app/webapplication.h"
#include "diagnostics/diagnosticfiles.h"
#include "diagnostics/diagnosticreport.h"
#include "diagnostics/diagnosticreportdialog.h"
#include "diagnostics/tararchive.h"
#include "passwords/passwordmanager.h"
#include "settings/endpoints.h"
#include "settings/settings.h"
#include "settings/settingsstore.h"
#include "testenvironment.h"

#include <QCheckBox>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>

namespace {

// Unpacks with the system's own tar: the archive must be one every system opens.
bool unpack(const QString &archive, const QString &folder)
{
    QProcess tar;
    tar.start(QStringLiteral("tar"), {QStringLiteral("-xf"), archive, QStringLiteral("-C"), folder});
    // Succeeds only if tar finishes within 30 s, exits normally and returns 0.
    return tar.waitForFinished(30000) && tar.exitStatus() == QProcess::NormalExit && tar.exitCode() == 0;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // Returns an empty array when the file cannot be opened, which then fails the content
    // comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString profileRoot()
{
    return QFileInfo(QDir::homePath()).path();
}

} // namespace

class TestDiagnosticReport : public QObject
{
    Q_OBJECT

private slots:
    // The client's own message handler, which keeps the latest messages.
    void initTestCase()
    {
        DiagnosticLog::install();
        if (showsChineseTexts()) {
            for (const char *file : {TranslationFiles::Toolkit, TranslationFiles::Application}) {
                auto *translator = new QTranslator(this);
                QVERIFY(translator->load(QLatin1String(file)));
                QCoreApplication::installTranslator(translator);
            }
        }
    }
    // Resets the recorded message boxes so the count in reportOfAProfileHoldsNoSecret starts at
    // zero.
    void init() { MessageBox::clearShownBoxes(); }

    void archiveOpensWithTar_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("text") << "README.txt" << QByteArray("hello\n");
        QTest::newRow("empty") << "empty.txt" << QByteArray();
        // Tar stores data in 512-byte blocks: 512 bytes fill one block with no padding, while 513
        // spill one byte into a second block that is padded to 1024.
        QTest::newRow("exactly one block") << "block.bin" << QByteArray(512, 'b');
        QTest::newRow("one byte over a block") << "over.bin" << QByteArray(513, 'o');
        // The explicit length of 7 keeps the NUL byte and the bytes after it, which the string
        // literal alone would cut off.
        QTest::newRow("binary") << "crash-dumps/a.dmp" << QByteArray("MDMP\0\x01\xff", 7);
        QTest::newRow("non-ASCII name") << QStringLiteral("报告.txt") << QByteArray("中文\n");
    }
    void archiveOpensWithTar()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QTemporaryDir folder;
        const QByteArray archive = TarArchive::build(
            {{QStringLiteral("first.txt"), "first\n", QDateTime::currentDateTimeUtc()}, {name, data, {}}});
        // A tar archive is a whole number of 512-byte blocks.
        QCOMPARE(archive.size() % 512, 0);
        const QString path = folder.filePath(QStringLiteral("a.tar"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(archive);
        file.close();
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("out")));
        QVERIFY(unpack(path, folder.filePath(QStringLiteral("out"))));
        QCOMPARE(readAll(folder.filePath(QStringLiteral("out/first.txt"))), QByteArray("first\n"));
        // A name with a folder part such as crash-dumps/a.dmp is created as a subfolder when tar
        // unpacks it.
        QCOMPARE(readAll(folder.filePath(QStringLiteral("out/") + name)), data);
    }

    void nameTooLongGivesNoArchive()
    {
        // 101 characters exceed the 100-byte name field of a ustar header, and build then returns
        // an empty archive instead of a shortened name.
        QVERIFY(TarArchive::build({{QString(101, QLatin1Char('n')), "x", {}}}).isEmpty());
    }

    void secretSettingsAreRemoved_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("secret");
        QTest::newRow("proxy password") << "Web-Proxy/Password" << true;
        QTest::newRow("proxy user") << "Web-Proxy/Username" << true;
        QTest::newRow("passphrase") << "General-Settings/passwordStorePassphrase" << true;
        // The decision rests on the key name alone: a token key counts as secret in any group.
        QTest::newRow("any token") << "OtherSettings/apiToken" << true;
        QTest::newRow("proxy host") << "Web-Proxy/HostName" << false;
        QTest::newRow("saving passwords switch") << "General-Settings/SavePasswordsOnSites" << true;
        QTest::newRow("software rendering") << "General-Settings/isSoftwareRender" << false;
    }
    void secretSettingsAreRemoved()
    {
        QFETCH(QString, key);
        QFETCH(bool, secret);
        // The same key is checked twice: directly through isSecretKey, and by whether settingsText
        // leaves its value out.
        QCOMPARE(DiagnosticReport::isSecretKey(key), secret);
        QTemporaryDir folder;
        QSettings settings(folder.filePath(QStringLiteral("s.conf")), QSettings::IniFormat);
        settings.setValue(key, QStringLiteral("value-4242"));
        QCOMPARE(DiagnosticReport::settingsText(settings).contains(QLatin1String("value-4242")), !secret);
    }

    void chromiumVersion_data()
    {
        QTest::addColumn<QString>("agent");
        QTest::addColumn<QString>("version");
        // The version comes from the Chrome/ token of the user agent; the "none" row shows an
        // empty string when that token is missing.
        QTest::newRow("engine") << "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
                                   "Chrome/87.0.4280.144 Safari/537.36 Kestrelhub/1.13"
                                << "87.0.4280.144";
        QTest::newRow("none") << "Kestrelhub/1.13"
                              << "";
    }
    void chromiumVersion()
    {
        QFETCH(QString, agent);
        QFETCH(QString, version);
        QCOMPARE(DiagnosticReport::chromiumVersionFromUserAgent(agent), version);
    }

    // A profile with a proxy password, a session cookie and a saved login:
    // the report holds none of them, wherever they might have slipped in.
    void reportOfAProfileHoldsNoSecret()
    {
        const QString proxyPassword = QStringLiteral("proxy-pw-7781");
        const QString cookieValue = QStringLiteral("cookie-val-5512");
        const QString loginPassword = QStringLiteral("login-pw-9931");
        const QString loginUser = QStringLiteral("ann.login@example.com");
        const QString passphrase = QStringLiteral("passphrase-3319");

        // A manual proxy with host, user name and password, plus the password store passphrase,
        // all written to the profile's settings.
        writeSetting(Keys::UseProxyType, int(ProxyUse::Manual));
        writeSetting(Keys::ProxyHostName, QStringLiteral("proxy.example"));
        writeSetting(Keys::ProxyUsername, QStringLiteral("proxy-user-6120"));
        // An older version's clear-text password, not yet moved to the secret store.
        writeSetting(Keys::ProxyPassword, proxyPassword);
        writeSetting(Keys::PasswordStorePassphrase, passphrase);
        // The application proxy carries the same credentials, so they would leak if the report
        // described the proxy from it.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("proxy.example"),
                                                         3128, QStringLiteral("proxy-user-6120"), proxyPassword));
        QNetworkCookie cookie(Endpoints::SessionCookieName, cookieValue.toUtf8());
        cookie.setDomain(QUrl(Endpoints::serviceUrl()).host());
        cookie.setPath(QStringLiteral("/"));
        // The session cookie is set for the service's host, so the cookie jar handed to the dialog
        // holds it.
        khApp->AddCookie(cookie);
        PasswordManager passwords;
        PasswordEntry login;
        login.host = PasswordManager::createHost(QUrl(Endpoints::serviceUrl()));
        login.username = loginUser;
        login.password = loginPassword;
        passwords.addEntry(login);
        // Confirms the saved login really exists before checking that the report leaves it out.
        QCOMPARE(passwords.allEntries().size(), 1);
        // A careless message that names the session.
        qWarning("Session %s expired", qPrintable(cookieValue));
        // The saved text is expected to come back as connection-check.txt in the archive.
        DiagnosticFiles::saveLastConnectionCheck(
            QStringLiteral("Kestrelhub connection check\nResult: every step passed.\n"));

        QTemporaryDir folder;
        DiagnosticReportDialog dialog(khApp->cookieJar());
        const QString archive = folder.filePath(QStringLiteral("report.tar"));
        // The answer is queued in advance so the box that saveTo shows does not block; exactly one
        // box is expected.
        MessageBox::queueAnswer(QMessageBox::Ok);
        QVERIFY(dialog.saveTo(archive));
        QCOMPARE(MessageBox::shownBoxes().size(), 1);

        const QByteArray bytes = readAll(archive);
        QVERIFY(!bytes.isEmpty());
        // Each secret, the proxy user name included, is searched for in UTF-8 across the whole raw
        // archive.
        for (const QString &secret :
             {proxyPassword, cookieValue, loginPassword, loginUser, passphrase, QStringLiteral("proxy-user-6120")})
            QVERIFY2(!bytes.contains(secret.toUtf8()), qPrintable(secret));

        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("out")));
        QVERIFY(unpack(archive, folder.filePath(QStringLiteral("out"))));
        const QString versions = QString::fromUtf8(readAll(folder.filePath(QStringLiteral("out/versions.txt"))));
        QVERIFY2(versions.contains(QLatin1String("Kestrelhub: 1.13")), qPrintable(versions));
        QVERIFY(versions.contains(QLatin1String("Qt (running): ") + QLatin1String(qVersion())));
        // The web engine version must have at least a major and a minor number.
        QVERIFY(versions.contains(QRegularExpression(QStringLiteral("Chromium \\(web engine\\): \\d+\\.\\d+"))));
        QVERIFY(versions.contains(QLatin1String("Operating system: ")));
        const QString settings = QString::fromUtf8(readAll(folder.filePath(QStringLiteral("out/settings.txt"))));
        QVERIFY(settings.contains(QLatin1String("Web-Proxy/HostName = proxy.example")));
        // A secret setting stays listed by name with its value replaced by [removed].
        QVERIFY(settings.contains(QLatin1String("Web-Proxy/Password = [removed]")));
        // The cookie value inside the logged warning is replaced as well.
        QVERIFY(readAll(folder.filePath(QStringLiteral("out/log.txt"))).contains("Session [removed] expired"));
        QVERIFY(readAll(folder.filePath(QStringLiteral("out/connection-check.txt"))).contains("every step passed"));
        for (const char *name : {"README.txt", "session.txt", "rendering.txt", "crash-dumps.txt"})
            QVERIFY2(QFile::exists(folder.filePath(QStringLiteral("out/")) + QLatin1String(name)), name);
    }

    void dumpsOnlyWhenTickedWithAWarning()
    {
        QTemporaryDir dumps;
        const QString dumpName = QStringLiteral("0123abcd-0000-4000-8000-00000000beef.dmp");
        QFile dump(dumps.filePath(dumpName));
        QVERIFY(dump.open(QIODevice::WriteOnly));
        dump.write("MDMP dump body");
        dump.close();

        // A dialog without a cookie jar is enough here, since only its options are read.
        DiagnosticReportDialog dialog(nullptr);
        dialog.show();
        QVERIFY(!dialog.dumpWarningShown());
        // Set to a folder to keep a picture of the dialog with the warning.
        const QString pictures = qEnvironmentVariable("KH_SCREENSHOT_DIR");
        // Both states are run on the same dialog, unticked first and then ticked.
        for (const bool ticked : {false, true}) {
            dialog.includeDumpsBox()->setChecked(ticked);
            QCOMPARE(dialog.dumpWarningShown(), ticked);
            if (ticked && !pictures.isEmpty())
                dialog.grab().save(pictures + QLatin1String("/diagnostic-report-dialog.png"));
            DiagnosticReport::Options options = dialog.options();
            // The options come from the dialog, but the dump folder is pointed at the temporary
            // folder holding the test dump.
            options.dumpFolder = dumps.path();
            QByteArray names;
            QByteArray contents;
            // files() gives the entries without building an archive; names and contents are
            // concatenated so a substring search covers them all.
            for (const TarArchive::Entry &entry : DiagnosticReport::files(options)) {
                names += entry.name.toUtf8() + '\n';
                contents += entry.data;
            }
            // The dump's name and time are listed either way; its bytes only when ticked.
            QVERIFY(contents.contains(dumpName.toUtf8()));
            QCOMPARE(names.contains(QByteArray("crash-dumps/" + dumpName.toUtf8())), ticked);
            QCOMPARE(contents.contains("MDMP dump body"), ticked);
        }
    }
};

KH_TEST_WEBAPP_MAIN(TestDiagnosticReport)
#include "tst_diagnosticreport.moc"
