#include "app/startup.h"

#include "app/diagnosticlog.h"
#include "app/profileidentity.h"
#include "app/terminationsignals.h"
#include "app/webapplication.h"
#include "crash/crashhandler.h"
#include "render/renderingmode.h"

#include <QStringList>

namespace {

QStringList argumentList(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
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
    RenderingMode::apply(RenderingMode::chooseForProcess(arguments));

    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);

    WebApplication app(argc, argv);
    installCrashHandler();
    if (!app.isPrimaryInstance())
        return 0;

    quitOnTerminationSignals(&app);
    app.initialize();
    app.newMainWindow();
    app.loadUrl();
    return app.exec();
}
