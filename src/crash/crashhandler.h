#pragma once

#include <QString>

#include <memory>

namespace google_breakpad {
class ExceptionHandler;
}

// Writes a minidump when the program dies of a crash and starts the crash
// reporter with the dump's path. One per process, created on first use.
class CrashHandler
{
public:
    // The reporter program, beside the client.
    static constexpr char ReporterName[] = "KHCrashReporter";

    static CrashHandler &instance();

    // Installs the handler, writing dumps into `dumpDirectory`, unless one is
    // installed already; either way the reporter becomes ReporterName in the
    // application's folder.
    void init(const QString &dumpDirectory);
    // A relative path that names no file from the current folder is taken
    // from the application's folder instead; an absolute path is kept as
    // it is. Returns false when the path cannot be stored.
    bool setReporter(const QString &path);

    bool isInstalled() const { return m_handler != nullptr; }
    // The folder dumps go to; empty while no handler is installed.
    QString dumpDirectory() const;
    QString reporterPath() const;

private:
    CrashHandler();
    ~CrashHandler();
    CrashHandler(const CrashHandler &) = delete;
    CrashHandler &operator=(const CrashHandler &) = delete;

    std::unique_ptr<google_breakpad::ExceptionHandler> m_handler;
};

// Start-up step: installs the crash handler with the system's temporary
// folder, unless the client serves a private deployment. Returns whether a
// handler is installed now.
bool installCrashHandler();
