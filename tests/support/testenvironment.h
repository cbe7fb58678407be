#pragma once

#include "app/webapplication.h"

#include <QString>
#include <QTemporaryDir>
#include <QtTest>

// A throw-away profile for one test process: HOME and every XDG folder point
// into a temporary directory, so no test reads or writes a real profile.
class TestEnvironment
{
public:
    TestEnvironment();
    QString root() const { return m_dir.path(); }
    QString home() const;

    // Environment for a child process (the client, the stand-in service)
    // that shares this profile root.
    static QProcessEnvironment isolatedEnvironment(const QString &root);

private:
    QTemporaryDir m_dir;
};

// Like QTEST_MAIN, but the isolated profile exists before the application
// object, and the web engine may run as root under CI.
#define KH_TEST_MAIN(TestClass)                                                                                        \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        TestEnvironment environment;                                                                                   \
        QApplication app(argc, argv);                                                                                  \
        TestClass test;                                                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }

// For tests of windows and pages: the real application object. With
// `initialized`, the database and web profile are set up as at start-up;
// without, the test does it itself once its fixtures are ready. No window
// and no home page either way.
#define KH_WEBAPP_MAIN(TestClass, initialized)                                                                         \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        TestEnvironment environment;                                                                                   \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                                    \
        WebApplication app(argc, argv);                                                                                \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        if (initialized)                                                                                               \
            app.initialize();                                                                                          \
        TestClass test;                                                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
#define KH_TEST_WEBAPP_MAIN(TestClass) KH_WEBAPP_MAIN(TestClass, true)
