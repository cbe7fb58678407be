#pragma once

#include "app/webapplication.h"

#include <QByteArrayList>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <type_traits>
#include <utility>

// A throw-away profile for one test process: HOME and every XDG folder point
// into a temporary directory, so no test reads or writes a real profile. One
// made while the test runs only makes the folders, for a child process
// (isolatedEnvironment()).
//
// The process environment is set here, before the application object exists,
// and never again: the web engine's threads (and the GL driver's) read it
// while they run, and changing it under them is not thread safe. A test that
// needs a variable declares
//     static void prepareEnvironment(TestEnvironment &environment);
// in its class; the test's main() calls it before the application object.
// A change made later fails the test at its end.
class TestEnvironment
{
public:
    TestEnvironment();
    QString root() const { return m_dir.path(); }
    QString home() const;

    // Environment for a child process (the client, the stand-in service)
    // that shares this profile root.
    static QProcessEnvironment isolatedEnvironment(const QString &root);

    // Only before the application object exists.
    void setVariable(const char *name, const QString &value);
    void unsetVariable(const char *name);
    // A port on the loopback address, held by a listening socket from now
    // on, so that a test can put its address into the environment before its
    // server runs; `purpose` names it for reservedPort().
    int reservePort(const char *purpose);
    static int reservedPort(const char *purpose);
    // The listening socket held for the port (the caller owns it), or -1.
    static int takeReservedSocket(int port);
    // Frees the port for a server in another process to listen on.
    static void releaseReservedPort(int port);

    // From here on the environment stays as it is.
    void freeze();
    // The test's exit code, or a failure when the environment changed since
    // freeze().
    int checkedExitCode(int code) const;

private:
    QTemporaryDir m_dir;
    QByteArrayList m_frozen;
    // The C library's table as well: a variable added and removed again
    // leaves the same text but often a table moved elsewhere.
    char **m_frozenTable = nullptr;
};

// http://127.0.0.1:<port>
QString loopbackUrl(int port);

// Runs this test program again for one test function, in a child process
// with `added` in its environment: the way to test start-up variables after
// this process has started. True when it passed; its output is printed
// when it did not.
bool passesInChildProcess(const char *function, const QProcessEnvironment &added);

namespace TestEnvironmentDetail
{
template <typename T, typename = void> struct HasPrepare : std::false_type {
};
template <typename T>
struct HasPrepare<T, std::void_t<decltype(T::prepareEnvironment(std::declval<TestEnvironment &>()))>> : std::true_type {
};
} // namespace TestEnvironmentDetail

template <typename TestClass> void prepareTestEnvironment(TestEnvironment &environment)
{
    if constexpr (TestEnvironmentDetail::HasPrepare<TestClass>::value)
        TestClass::prepareEnvironment(environment);
}

// Like QTEST_MAIN, but the isolated profile exists before the application
// object, and the web engine may run as root under CI.
#define KH_TEST_MAIN(TestClass)                                                                                        \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        TestEnvironment environment;                                                                                   \
        prepareTestEnvironment<TestClass>(environment);                                                                \
        environment.freeze();                                                                                          \
        QApplication app(argc, argv);                                                                                  \
        TestClass test;                                                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return environment.checkedExitCode(QTest::qExec(&test, argc, argv));                                           \
    }

// For tests of windows and pages: the real application object. With
// `initialized`, the database and web profile are set up as at start-up;
// without, the test does it itself once its fixtures are ready. No window
// and no home page either way.
#define KH_WEBAPP_MAIN(TestClass, initialized)                                                                         \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        TestEnvironment environment;                                                                                   \
        prepareTestEnvironment<TestClass>(environment);                                                                \
        WebApplication::prepareProcess();                                                                              \
        environment.freeze();                                                                                          \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                                    \
        WebApplication app(argc, argv);                                                                                \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        if (initialized)                                                                                               \
            app.initialize();                                                                                          \
        TestClass test;                                                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return environment.checkedExitCode(QTest::qExec(&test, argc, argv));                                           \
    }
#define KH_TEST_WEBAPP_MAIN(TestClass) KH_WEBAPP_MAIN(TestClass, true)
