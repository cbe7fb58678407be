/*
 * Runs the command-line support commands inside a console-only QCoreApplication. run() gives the
 * application the client's names, so settings resolve to the client's store, installs translations
 * and then dispatches on the arguments. With --diagnostic-report and a path, it writes a report
 * through DiagnosticReport::save. Otherwise it runs a ConnectionChecker to the end in a local
 * event loop, prints the checker's report to standard output and saves that report as the last
 * connection check. isCommand lets the caller decide beforehand whether run() applies at all.
 */
#include "diagnostics/commandline.h"

#include "app/translationfiles.h"
#include "diagnostics/connectionchecker.h"
#include "diagnostics/diagnosticfiles.h"
#include "diagnostics/diagnosticreport.h"
#include "network/proxypasswordstore.h"
#include "network/proxysettings.h"
#include "settings/buildconfig.h"
#include "settings/endpoints.h"
#include "settings/settings.h"
#include "settings/settingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTranslator>
#include <cstdio>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initCommandResources()
{
    // run() calls this before installTranslations, so the resources are registered before any
    // translation file is loaded by name.
    Q_INIT_RESOURCE(resources);
}

namespace DiagnosticCommands {

namespace {

void installTranslations(QCoreApplication *application)
{
    // Translations are installed only when showsChineseTexts() holds; otherwise every tr() text
    // stays as written in the source.
    if (!showsChineseTexts())
        return;
    for (const char *file : {TranslationFiles::Toolkit, TranslationFiles::Application}) {
        // The translator is parented to the application and lives as long as run()'s
        // QCoreApplication. A translator whose file fails to load is kept but never installed, so
        // that catalogue stays untranslated.
        auto *translator = new QTranslator(application);
        if (translator->load(QLatin1String(file)))
            application->installTranslator(translator);
    }
}

// The manual proxy's password, read as the client reads it at start-up but
// without moving an old clear-text one: these commands change nothing.
QString proxyPassword()
{
    // The result is empty unless the proxy use is manual and a user name is stored, so no proxy
    // and the system proxy never carry a password.
    if (readInt(Keys::UseProxyType) != int(ProxyUse::Manual) || readSetting(Keys::ProxyUsername).toString().isEmpty())
        return QString();
    // A non-empty clear-text setting wins over the password store and is left where it is.
    const QString legacy = readSetting(Keys::ProxyPassword).toString();
    if (!legacy.isEmpty())
        return legacy;
    QString password;
    // If readNow leaves the string untouched, the result is empty.
    ProxyPasswordStore::readNow(&password);
    return password;
}

int checkConnection()
{
    ConnectionChecker checker;
    QEventLoop loop;
    // Connected before start() so that the finished signal cannot be missed.
    QObject::connect(&checker, &ConnectionChecker::finished, &loop, &QEventLoop::quit);
    checker.start(ConnectionCheck::targetFor(QUrl(homePageUrl()), configuredProxy(proxyPassword())));
    // isRunning() keeps exec() from waiting on a finished signal that has already been emitted.
    if (checker.isRunning())
        loop.exec();
    const QString report = checker.reportText();
    std::fputs(report.toUtf8().constData(), stdout);
    std::fflush(stdout);
    // Saved after printing, so the file holds the same text that went to standard output.
    DiagnosticFiles::saveLastConnectionCheck(report);
    // Exit code 1 as soon as any step failed, matching the header's contract.
    return checker.allPassed() ? 0 : 1;
}

int writeReport(const QString &path)
{
    DiagnosticReport::Options options;
    options.dumpFolder = QDir::tempPath();
    options.renderingMode = QStringLiteral("not known: the report was made from the command line");
    options.logText = QStringLiteral("(made from the command line; a report saved from the client's Help menu "
                                     "holds the running client's messages)\n");
    // Both stored values go in even when they are empty.
    options.secrets << readSetting(Keys::ProxyPassword).toString()
                    << readSetting(Keys::PasswordStorePassphrase).toString();
    QString error;
    // On failure the reason goes to standard error and the exit code is 1. On success the absolute
    // path is printed in native separators, e.g. "out.txt" run from C:\work gives C:\work\out.txt.
    if (!DiagnosticReport::save(path, options, &error)) {
        std::fprintf(stderr, "kestrelhub: could not write %s: %s\n", qPrintable(path), qPrintable(error));
        return 1;
    }
    std::printf("%s\n", qPrintable(QCoreApplication::translate("DiagnosticCommands", "Diagnostic report written to %1")
                                       .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()))));
    return 0;
}

} // namespace

bool isCommand(const QStringList &arguments)
{
    // The program name is skipped, and options match only as whole arguments, in any position.
    const QStringList options = arguments.mid(1);
    return options.contains(QLatin1String(CheckConnectionOption)) ||
           options.contains(QLatin1String(DiagnosticReportOption));
}

int run(int argc, char **argv)
{
    // QCoreApplication only: no window or display is needed.
    QCoreApplication application(argc, argv);
    initCommandResources();
    // The same names as the client's, so the same settings and data folder.
    application.setApplicationName(QLatin1String(KH_APP_NAME));
    application.setOrganizationName(QLatin1String(KH_APP_NAME));
    application.setOrganizationDomain(Endpoints::organizationDomain());
    application.setApplicationVersion(QLatin1String(KH_APP_VERSION));
    installTranslations(&application);
    const QStringList arguments = application.arguments();
    // The report option wins when both are given: "--check-connection --diagnostic-report out.txt"
    // writes the report and checks nothing.
    const int report = arguments.indexOf(QLatin1String(DiagnosticReportOption));
    if (report >= 0) {
        const QString path = arguments.value(report + 1);
        // value() returns an empty string past the end, so a trailing "--diagnostic-report" gives
        // exit code 2. A following argument that starts with '-' is taken as another option, not
        // as the file.
        if (path.isEmpty() || path.startsWith(QLatin1Char('-'))) {
            std::fputs("kestrelhub: --diagnostic-report needs the file to write\n", stderr);
            return 2;
        }
        return writeReport(path);
    }
    return checkConnection();
}

} // namespace DiagnosticCommands
