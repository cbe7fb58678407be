// The floor for start-up time and memory: the smallest Qt WebEngine window,
// loading one page and nothing else.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWebEngineView>

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QWebEngineView view;
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    view.resize(int(available.width() * 0.9), int(available.height() * 0.9));
    view.load(QUrl(QString::fromLocal8Bit(argv[1])));
    view.show();
    return app.exec();
}
