// Replays the fuzzing corpus through the fuzz target without libFuzzer, so
// the normal test run checks every input found so far.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

// Declared here and resolved at link time against the fuzz target, so each saved input runs
// through the same function libFuzzer calls.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char **argv)
{
    int replayed = 0;
    // Each argument is either a directory, whose regular files are replayed in name order, or one
    // input file.
    for (int i = 1; i < argc; ++i) {
        QFileInfoList files;
        const QFileInfo argument(QString::fromLocal8Bit(argv[i]));
        if (argument.isDir())
            files = QDir(argument.filePath()).entryInfoList(QDir::Files, QDir::Name);
        else
            files << argument;
        for (const QFileInfo &info : files) {
            QFile file(info.filePath());
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(info.filePath()));
                // An unreadable input stops the whole run with status 1 instead of being skipped.
                return 1;
            }
            const QByteArray bytes = file.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
            ++replayed;
        }
    }
    std::printf("replayed %d inputs\n", replayed);
    // With no arguments or only empty directories nothing is replayed, and the run fails with
    // status 1.
    return replayed > 0 ? 0 : 1;
}
