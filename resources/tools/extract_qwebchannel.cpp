// Build-time helper: writes the WebChannel JavaScript client that the linked Qt
// WebChannel library carries as a resource to the file named on the command line.

#include <QFile>
#include <QSaveFile>
#include <QWebChannel>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    // Referring to the library keeps the linker from dropping it, and with it the
    // resource registered by its static initialiser.
    const QWebChannel channel;
    Q_UNUSED(channel);

    QFile script(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!script.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: Qt WebChannel carries no :/qtwebchannel/qwebchannel.js\n", argv[0]);
        return 1;
    }
    const QByteArray text = script.readAll();

    QSaveFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
