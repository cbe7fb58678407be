#include "app/startup.h"

#include "app/commandlineactions.h"
#include "app/diagnosticlog.h"
#include "app/launchlink.h"
#include "app/profileidentity.h"
#include "app/singleinstance.h"
#include "app/terminationsignals.h"
#include "app/webapplication.h"
#include "crash/crashhandler.h"
#include "diagnostics/commandline.h"
#include "diagnostics/safemode.h"
#include "diagnostics/startguard.h"
#include "render/renderingmode.h"
#include "settings/buildconfig.h"

#include <QProcess>
#include <QStringList>
#include <cstdio>

#include <vector>

namespace {

QStringList argumentList(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Under "-nodebug" no way of opening the debugging port is left: neither the
// preset variable nor the engine's own switch in the arguments or its flags.
void removeRemoteDebugging(int &argc, std::vector<char *> &argv)
{
    std::vector<char *> kept;
    for (int i = 0; i < argc; ++i) {
        if (i == 0 || !isRemoteDebuggingSwitch(QString::fromLocal8Bit(argv[i])))
            kept.push_back(argv[i]);
    }
    kept.push_back(nullptr);
    argc = int(kept.size()) - 1;
    argv = std::move(kept);

    const QString flags = qEnvironmentVariable(ChromiumFlagsVariable);
    if (!flags.isEmpty()) {
        // The engine splits its flags at spaces.
        const QStringList flagsKept = withoutRemoteDebuggingSwitches(flags.split(QLatin1Char(' ')));
        qputenv(ChromiumFlagsVariable, flagsKept.join(QLatin1Char(' ')).toLocal8Bit());
    }
}

void prepareEnvironment(const QStringList &arguments)
{
    const QString port = remoteDebuggingPort(arguments, qEnvironmentVariable(RemoteDebuggingVariable));
    if (port.isEmpty())
        qunsetenv(RemoteDebuggingVariable);
    else
        qputenv(RemoteDebuggingVariable, port.toLatin1());

    DiagnosticLog::install();
    qputenv("QT_LOGGING_RULES", "qt.qpa.gl=true");
}

constexpr char UsageText[] = "Usage: kestrelhub [options] [kestrelhub://link]\n"
                             "Desktop client of the Kestrelhub collaboration service.\n"
                             "\n"
                             "Options:\n"
                             "  -debug      open the page inspector port 23654 on the loopback host\n"
                             "  -nodebug    never open the page inspector port\n"
                             "  -swrast     render with the software rasteriser\n"
                             "  -opengl     render with the desktop OpenGL driver\n"
                             "  -angle      render through ANGLE (Windows)\n"
                             "  --check-connection\n"
                             "              check the connection to the service step by step, print\n"
                             "              the report and exit (0 when every step passed, 1 if not)\n"
                             "  --diagnostic-report FILE\n"
                             "              write the diagnostic report (a tar archive of text files)\n"
                             "              to FILE and exit\n"
                             "  --safe-mode start without graphics acceleration, hot keys, the update\n"
                             "              check and the user's dictionary (settings stay unchanged)\n"
                             "  --help      show this help and exit\n"
                             "  --version   show the version and exit\n"
                             "\n"
                             "A kestrelhub:// link opens that page of the service, in the running\n"
                             "client if there is one.\n";

// --help and --version answer without starting the web engine or touching
// the single-instance socket; false when neither was asked.
bool answeredInformationOption(const QStringList &arguments)
{
    if (arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"))) {
        std::fputs(UsageText, stdout);
        std::fputs(qPrintable(QLatin1Char('\n') + CommandLineActions::usage()), stdout);
        return true;
    }
    if (arguments.contains(QLatin1String("--version"))) {
        std::printf("Kestrelhub %s\n", KH_APP_VERSION);
        return true;
    }
    return false;
}

} // namespace

int runKestrelhub(int argc, char **argv)
{
    const QStringList arguments = argumentList(argc, argv);
    const QProcessEnvironment startEnvironment = QProcessEnvironment::systemEnvironment();
    if (answeredInformationOption(arguments))
        return 0;
    // Support commands need no display and leave a running client alone.
    if (DiagnosticCommands::isCommand(arguments))
        return DiagnosticCommands::run(argc, argv);
    const CommandLineActions::Parsed action = CommandLineActions::parse(arguments);
    if (!action.error.isEmpty()) {
        std::fprintf(stderr, "kestrelhub: %s\n", qPrintable(action.error));
        return 2;
    }
    // A running client takes the action or the link (or just comes forward);
    // nothing else of this process needs to start.
    const QString message =
        action.action.isNone() ? LaunchLink::linkArgument(arguments) : CommandLineActions::toArgument(action.action);
    if (message.size() <= LaunchLink::MaxLength && knockOnRunningInstance(singleInstanceSocketPath(), message.toUtf8()))
        return 0;
    prepareEnvironment(arguments);
    // Outlives the application object, which keeps a reference to argc and argv.
    std::vector<char *> applicationArguments(argv, argv + argc);
    applicationArguments.push_back(nullptr);
    if (arguments.mid(1).contains(QLatin1String(NoDebugArgument)))
        removeRemoteDebugging(argc, applicationArguments);

    // The start record lives in the data folder, which the names locate.
    QCoreApplication::setOrganizationName(QLatin1String(KH_APP_NAME));
    QCoreApplication::setApplicationName(QLatin1String(KH_APP_NAME));
    StartGuard startGuard(StartRecord::path(), arguments.mid(1).contains(QLatin1String(SafeMode::Option)));
    RenderingMode::apply(startGuard.safeMode() ? RenderingMode::safeModeChoice()
                                               : RenderingMode::chooseForProcess(arguments));
    WebApplication::prepareProcess();

    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);

    QString program;
    int result = 0;
    {
        WebApplication app(argc, applicationArguments.data());
        installCrashHandler();
        if (!app.isPrimaryInstance())
            return 0;

        startGuard.begin();
        quitOnTerminationSignals(&app);
        app.initialize();
        app.newMainWindow();
        app.loadUrl();
        result = app.exec();
        startGuard.cleanExit();
        program = app.applicationFilePath();
    }
    // Only now is the single-instance socket gone, so the new client does
    // not hand over to this one.
    if (SafeMode::isNormalRestartRequested()) {
        // With the environment this process was given: safe mode's own
        // changes (the engine off the GPU) must not pass to the new client.
        QProcess restart;
        restart.setProgram(program);
        restart.setArguments(SafeMode::normalStartArguments(arguments.mid(1)));
        restart.setProcessEnvironment(startEnvironment);
        restart.startDetached();
    }
    return result;
}
