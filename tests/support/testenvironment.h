#pragma once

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
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestClass test;                                                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
