#pragma once

#include <QObject>
#include <QString>
#include <functional>

// The manual proxy's password lives in the desktop's secret store (the
// Secret Service on Linux), never in the settings file. When no store
// answers, nothing is kept anywhere: there is no clear-text fallback.
namespace ProxyPasswordStore
{

// Where the password is filed in the secret store.
inline constexpr char ServiceName[] = "Kestrelhub";
inline constexpr char EntryKey[] = "Web-Proxy/Password";

enum class Status {
    Ok,          // read or written
    NotFound,    // nothing stored (a read only)
    Unavailable, // no secret store answered, or it refused
};

// Asynchronous forms: `done` runs on the GUI thread, and only while
// `context` is alive.
void read(QObject *context, std::function<void(Status, const QString &)> done);
// An empty password removes the entry.
void write(const QString &password, QObject *context, std::function<void(Status)> done);

// Blocking forms for start-up and saving; they run a local event loop that
// ignores user input until the store has answered.
Status readNow(QString *password);
Status writeNow(const QString &password);

// Moves a clear-text password left in the settings file by an older
// version into the secret store and removes it from the file. When the
// store cannot take it, the file keeps it. Returns the password that is now
// in force (empty when there was none).
QString migrateLegacyPassword();

} // namespace ProxyPasswordStore
