#include "app/startup.h"

#include "app/diagnosticlog.h"
#include "app/profileidentity.h"
#include "app/terminationsignals.h"
#include "app/webapplication.h"
#include "render/renderingmode.h"

#include <QStringList>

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

} // namespace

int runKestrelhub(int argc, char **argv)
{
    const QStringList arguments = argumentList(argc, argv);
    prepareEnvironment(arguments);
    // Outlives the application object, which keeps a reference to argc and argv.
    std::vector<char *> applicationArguments(argv, argv + argc);
    applicationArguments.push_back(nullptr);
    if (arguments.mid(1).contains(QLatin1String(NoDebugArgument)))
        removeRemoteDebugging(argc, applicationArguments);
    RenderingMode::apply(RenderingMode::chooseForProcess(arguments));

    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);

    WebApplication app(argc, applicationArguments.data());
    if (!app.isPrimaryInstance())
        return 0;

    quitOnTerminationSignals(&app);
    app.initialize();
    app.newMainWindow();
    app.loadUrl();
    return app.exec();
}
