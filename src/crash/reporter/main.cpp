// KHCrashReporter: started by the client's crash handler with the path of the
// crash report as its one argument. It tells the user, keeps the report and
// offers to restart the client; it never sends the report anywhere.

#include "crash/reporter/crashreporterdialog.h"
#include "settings/settings.h"

#include <QApplication>
#include <QDir>
#include <QTranslator>

namespace {

constexpr char ClientProgram[] = "kestrelhub";
constexpr char AppTranslationFile[] = ":/resource/app_zh_CN.qm";
constexpr char QtTranslationFile[] = ":/resource/qt_zh_CN.qm";

// Same choice of language as the client's.
void installTranslations(QApplication *app)
{
    const int language = readInt(Keys::CurrentLanguage);
    const bool chinese =
        (isChineseSystemLocale() || language == int(UiLanguage::Chinese)) && language != int(UiLanguage::English);
    if (!chinese)
        return;
    for (const char *file : {QtTranslationFile, AppTranslationFile}) {
        auto *translator = new QTranslator(app);
        if (translator->load(QLatin1String(file)))
            app->installTranslator(translator);
    }
}

} // namespace

int main(int argc, char **argv)
{
    Q_INIT_RESOURCE(resources);
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KHCrashReporter"));
    installTranslations(&app);

    const QString dumpPath = app.arguments().value(1);
    const QString client = QDir(QApplication::applicationDirPath()).filePath(QLatin1String(ClientProgram));
    CrashReporterDialog dialog(dumpPath, client);
    dialog.show();
    return app.exec();
}
