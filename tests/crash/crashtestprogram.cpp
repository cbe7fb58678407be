// Crashes on purpose, with the crash handler installed: the crash tests run
// it rather than the client, so that the crash comes from a known function.
//   crashtestprogram <dump folder> <reporter>

#include "crash/crashhandler.h"

#include <QCoreApplication>

// Kept out of line and named, so that the stack walk can find it.
__attribute__((noinline)) void crashOnPurpose(volatile int *target)
{
    *target = 42;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    CrashHandler::instance().init(QString::fromLocal8Bit(argv[1]));
    if (!CrashHandler::instance().setReporter(QString::fromLocal8Bit(argv[2])))
        return 3;
    crashOnPurpose(reinterpret_cast<volatile int *>(argc - 3));
    return 0;
}
