/*
 * Tests the crash reporter dialog, which is built from a dump path and a client program path.
 * detailsText gathers the text of every label, so the checks do not depend on which label shows
 * what. Restarts run a shell stub that writes its argument count and its arguments to a file.
 */
#include "crash/reporter/crashreporterdialog.h"
#include "testenvironment.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

class TestCrashReporter : public QObject
{
    Q_OBJECT

private:
    static QString detailsText(const CrashReporterDialog &dialog)
    {
        QStringList texts;
        for (const QLabel *label : dialog.findChildren<QLabel *>())
            texts << label->text();
        return texts.join(QLatin1Char('\n'));
    }

private slots:
    // The dump is offered only when the path names an existing file. A path that was passed but
    // not written counts the same as no path.
    void offersTheDumpOnlyWhenItExists_data()
    {
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("passed");
        QTest::newRow("written") << true << true;
        QTest::newRow("not written") << false << true;
        QTest::newRow("no argument") << false << false;
    }
    void offersTheDumpOnlyWhenItExists()
    {
        QFETCH(bool, written);
        QFETCH(bool, passed);
        QTemporaryDir folder;
        // The folder name holds a space and a semicolon, and the label text must contain the full
        // path unchanged.
        const QString dump = folder.filePath(QStringLiteral("crash dumps; x/0123abcd-4567-89ef-0123-456789abcdef.dmp"));
        if (written) {
            QVERIFY(QDir().mkpath(QFileInfo(dump).path()));
            QFile file(dump);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("MDMP");
        }
        CrashReporterDialog dialog(passed ? dump : QString(), QStringLiteral("/nowhere/kestrelhub"));
        QCOMPARE(dialog.hasDump(), written);
        QCOMPARE(dialog.showButton()->isEnabled(), written);
        QVERIFY(dialog.restartButton()->isEnabled());
        QCOMPARE(detailsText(dialog).contains(dump), written);
        // The dump is kept whatever the user does.
        dialog.reject();
        QCOMPARE(QFile::exists(dump), written);
    }

    void restartStartsTheClient_data()
    {
        QTest::addColumn<bool>("safeMode");
        QTest::addColumn<QByteArray>("arguments");
        // Each expected value is the stub's count:arguments output. A plain restart passes no
        // arguments, and safe mode passes only --safe-mode.
        QTest::newRow("restart") << false << QByteArray("0:");
        QTest::newRow("restart in safe mode") << true << QByteArray("1:--safe-mode");
    }
    void restartStartsTheClient()
    {
        QFETCH(bool, safeMode);
        QFETCH(QByteArray, arguments);
        QTemporaryDir folder;
        const QString record = folder.filePath(QStringLiteral("started"));
        const QString client = folder.filePath(QStringLiteral("kestrel hub"));
        QFile script(client);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s:%s' \"$#\" \"$*\" > '" + QFile::encodeName(record) + "'\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        CrashReporterDialog dialog(QString(), client);
        QSignalSpy restarted(&dialog, &CrashReporterDialog::clientRestarted);
        dialog.show();
        (safeMode ? dialog.safeModeButton() : dialog.restartButton())->click();
        QCOMPARE(restarted.count(), 1);
        // The signal carries a positive number, and the click accepts the dialog.
        QVERIFY(restarted.first().first().toLongLong() > 0);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
        QFile started(record);
        QVERIFY(started.open(QIODevice::ReadOnly));
        // The file can exist before printf has finished, so it is read again from the start until
        // the content matches.
        QTRY_COMPARE_WITH_TIMEOUT((started.seek(0), started.readAll()), arguments, 10000);
    }

    void failedRestartKeepsTheDialogOpen()
    {
        // The client path does not exist, so the restart fails, no signal is sent, and the dialog
        // stays open with the failure shown in a label.
        CrashReporterDialog dialog(QString(), QStringLiteral("/nowhere/kestrelhub"));
        QSignalSpy restarted(&dialog, &CrashReporterDialog::clientRestarted);
        dialog.show();
        dialog.restartButton()->click();
        QCOMPARE(restarted.count(), 0);
        QVERIFY(dialog.isVisible());
        QVERIFY(detailsText(dialog).contains(QLatin1String("could not be started")));
    }
};

KH_TEST_MAIN(TestCrashReporter)
#include "tst_crashreporter.moc"
