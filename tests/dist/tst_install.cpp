/*
 * Checks what installation and packaging deliver by running the real tools. cmake --install fills
 * a temporary prefix, whose desktop entry and metainfo go through desktop-file-validate and
 * appstreamcli. cpack builds a Debian package; its Depends field is read, its tree is unpacked,
 * and its binary is started against the session's service. verifyTree checks either root (the
 * prefix, or the package's /usr) against expectedFiles. The last case runs the packaging script
 * without the update key and expects it to stop before building.
 */
#include "app/testhooks.h"
#include "app/commandlineactions.h"
#include "e2esession.h"
#include "testenvironment.h"

// What `cmake --install` and the Debian package put on a desktop, checked with
// the desktop's own validators, and the packaged binary started for real.
class TestInstall : public QObject
{
    Q_OBJECT

private:
    // Waits up to five minutes for the program. A timeout or a crash sets exitCode to -1, so
    // callers only compare with 0. Output is merged, so a failure message shows the tool's errors.
    static QString run(const QString &program, const QStringList &arguments, int *exitCode)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        if (!process.waitForFinished(300000)) {
            *exitCode = -1;
            return QStringLiteral("timed out: ") + program;
        }
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return QString::fromLocal8Bit(process.readAll());
    }

    // Files every installation holds, relative to its prefix.
    static QStringList expectedFiles()
    {
        QStringList files{QStringLiteral("bin/kestrelhub"), QStringLiteral("share/applications/kestrelhub.desktop"),
                          QStringLiteral("share/metainfo/example.kestrelhub.Kestrelhub.metainfo.xml"),
                          QStringLiteral("share/icons/hicolor/scalable/apps/kestrelhub.svg"),
                          QStringLiteral("share/kestrelhub/translations/app_zh_CN.qm")};
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            files << QStringLiteral("share/icons/hicolor/%1x%1/apps/kestrelhub.png").arg(size);
        // The crash reporter is expected only when the build produced it.
        if (QFileInfo::exists(QStringLiteral(KH_BUILD_DIR "/bin/KHCrashReporter")))
            files << QStringLiteral("bin/KHCrashReporter");
        return files;
    }

    static void verifyTree(const QString &prefix)
    {
        for (const QString &file : expectedFiles())
            QVERIFY2(QFileInfo::exists(prefix + QLatin1Char('/') + file), qPrintable(file));
        // Existence alone is not enough: the binary must carry the executable bit.
        QVERIFY(QFileInfo(prefix + QLatin1String("/bin/kestrelhub")).isExecutable());
        // Three of the sizes are loaded as images, so a file with the right name but the wrong
        // pixel size fails here.
        for (int size : {16, 48, 256}) {
            const QImage icon(prefix + QStringLiteral("/share/icons/hicolor/%1x%1/apps/kestrelhub.png").arg(size));
            QCOMPARE(icon.size(), QSize(size, size));
        }
    }

private slots:
    void installTree()
    {
        QTemporaryDir prefix;
        int exitCode = 0;
        QString output =
            run(QStringLiteral("cmake"),
                {QStringLiteral("--install"), QStringLiteral(KH_BUILD_DIR), QStringLiteral("--prefix"), prefix.path()},
                &exitCode);
        QVERIFY2(exitCode == 0, qPrintable(output));
        verifyTree(prefix.path());

        const QString desktop = prefix.filePath(QStringLiteral("share/applications/kestrelhub.desktop"));
        output = run(QStringLiteral("desktop-file-validate"), {desktop}, &exitCode);
        // Any output containing "error" fails the entry, even when the validator's exit code is 0.
        QVERIFY2(exitCode == 0 && !output.contains(QLatin1String("error")), qPrintable(output));
        QFile entry(desktop);
        QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
        // Whole lines are compared, so extra spaces or a changed order within a line fail the
        // check.
        const QList<QByteArray> lines = entry.readAll().split('\n');
        for (const char *line : {"Exec=kestrelhub %u", "MimeType=x-scheme-handler/kestrelhub;", "Icon=kestrelhub",
                                 "StartupWMClass=Kestrelhub"})
            QVERIFY2(lines.contains(line), line);
        // Each desktop action runs one of the program's command-line actions,
        // which a desktop's keyboard settings can bind too.
        for (const char *line :
             {"Exec=kestrelhub --toggle-window", "Exec=kestrelhub --quick-action", "Exec=kestrelhub --screen-capture",
              "Exec=kestrelhub --do-not-disturb=1h", "Exec=kestrelhub --do-not-disturb=off"}) {
            QVERIFY2(lines.contains(line), line);
            // section(' ', 1) keeps the text after the first space, e.g. "Exec=...
            // --do-not-disturb=1h" gives "--do-not-disturb=1h", which must parse as a known
            // command-line action.
            const QString option = QString::fromLatin1(line).section(QLatin1Char(' '), 1);
            QVERIFY2(!CommandLineActions::fromArgument(option).isNone(), line);
        }

        output = run(QStringLiteral("appstreamcli"),
                     {QStringLiteral("validate"), QStringLiteral("--no-net"),
                      prefix.filePath(QStringLiteral("share/metainfo/example.kestrelhub.Kestrelhub.metainfo.xml"))},
                     &exitCode);
        QVERIFY2(exitCode == 0, qPrintable(output));
    }

    // The package names the libraries it needs, holds the same tree under
    // /usr, and its binary shows the service's home page.
    void debianPackage()
    {
        QTemporaryDir work;
        int exitCode = 0;
        QString output = run(QStringLiteral("cpack"),
                             {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                              QStringLiteral(KH_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), work.path()},
                             &exitCode);
        QVERIFY2(exitCode == 0, qPrintable(output));
        const QStringList packages = QDir(work.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
        // The build must produce exactly one .deb package.
        QCOMPARE(packages.size(), 1);
        const QString package = work.filePath(packages.first());

        output = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), package, QStringLiteral("Depends")}, &exitCode);
        QCOMPARE(exitCode, 0);
        // The libraries of the Qt the client was built on.
        const bool qt6 = QT_VERSION_MAJOR == 6;
        // The trailing space in the sql entries keeps them from being satisfied by the "-sqlite"
        // package name alone, which is checked separately.
        for (const char *dependency : {qt6 ? "libqt6webenginewidgets6" : "libqt5webenginewidgets5",
                                       qt6 ? "libqt6sql6 " : "libqt5sql5 ",
                                       qt6 ? "libqt6sql6-sqlite" : "libqt5sql5-sqlite", "libc6"})
            QVERIFY2(output.contains(QLatin1String(dependency)), qPrintable(output));

        const QString root = work.filePath(QStringLiteral("root"));
        output = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), package, root}, &exitCode);
        QVERIFY2(exitCode == 0, qPrintable(output));
        verifyTree(root + QLatin1String("/usr"));
        QFile packaged(root + QLatin1String("/usr/bin/kestrelhub"));
        QVERIFY(packaged.open(QIODevice::ReadOnly));
        // Scans the packaged binary's bytes for the hook variable's name; a binary with test hooks
        // would contain it.
        QVERIFY2(!packaged.readAll().contains(TestHooks::AnswersVariable), "the packaged client has test hooks");
        QVERIFY(!QFileInfo::exists(root + QLatin1String("/usr/bin/kestrelhub-testhooks")));

        TestEnvironment profile;
        E2eSession session(profile.root());
        QVERIFY(session.startService());
        session.setClientBinary(root + QLatin1String("/usr/bin/kestrelhub"));
        QVERIFY(session.startClient());
        // Waits for the load of /projects specifically and ignores loads of other pages.
        const QJsonObject load = session.waitForEvent(QStringLiteral("load"), 60000, [](const QJsonObject &event) {
            return event.value(QLatin1String("data")).toObject().value(QLatin1String("path")).toString() ==
                   QLatin1String("/projects");
        });
        QVERIFY2(!load.isEmpty(), "the packaged client did not show the home page");
        // The first run turns start at login on, for the installed binary.
        const QString autostart =
            TestEnvironment::isolatedEnvironment(profile.root()).value(QStringLiteral("XDG_CONFIG_HOME")) +
            QLatin1String("/autostart/kestrelhub.desktop");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(autostart), 30000);
        QFile entry(autostart);
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QByteArray text = entry.readAll();
        // The quoted absolute path must be the unpacked binary, which shows autostart points at
        // the binary that actually ran.
        QVERIFY2(text.contains(QByteArray("Exec=\"" + root.toUtf8() + "/usr/bin/kestrelhub\"\n")), text.constData());
        session.stopClient();
    }

    // Without the maker's key a package would trust whatever this build's
    // throw-away key signed: the script stops before building anything.
    void packagingNeedsTheMakersKey()
    {
        QTemporaryDir work;
        const QString build = work.filePath(QStringLiteral("package-build"));
        QProcess script;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Without KH_UPDATE_PUBLIC_KEY the script must fail, name the variable in its output, and
        // leave the build folder uncreated, which shows it stopped before building. The whole run
        // is bounded by ten minutes.
        environment.remove(QStringLiteral("KH_UPDATE_PUBLIC_KEY"));
        environment.insert(QStringLiteral("KH_PACKAGE_BUILD_DIR"), build);
        environment.insert(QStringLiteral("KH_BUILD_DIR"), build);
        script.setProcessEnvironment(environment);
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start(QStringLiteral(KH_SOURCE_DIR "/scripts/package"), QStringList());
        QVERIFY(script.waitForFinished(600000));
        const QString output = QString::fromLocal8Bit(script.readAll());
        QVERIFY2(script.exitCode() != 0, qPrintable(output));
        QVERIFY2(output.contains(QLatin1String("KH_UPDATE_PUBLIC_KEY")), qPrintable(output));
        QVERIFY(!QFileInfo::exists(build));
    }
};

KH_TEST_MAIN(TestInstall)
#include "tst_install.moc"
