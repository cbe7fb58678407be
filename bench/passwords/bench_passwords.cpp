// Saved-password benchmarks on a real SQLite file:
//  - entriesFor one server with 10,000 stored rows (1,000 servers of 10);
//  - saving a submitted form: a new login, a changed password and a login
//    that is already known.
#include "app/webapplication.h"
#include "passwords/autofill.h"
#include "passwords/databasepasswordbackend.h"
#include "passwords/passwordmanager.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{

// 10,000 rows over 1,000 servers gives each server 10 logins; the lookup count checked after the
// lookup bench relies on that ratio.
constexpr int StoredRows = 10000;
constexpr int Servers = 1000;
constexpr int LookupRuns = 500;
constexpr int SaveRuns = 100;
constexpr double LookupBudgetMs = 2.0;
constexpr double SaveBudgetMs = 5.0;

// Points HOME and the XDG config, data and cache variables at fresh directories under root, so
// paths resolved from them during the run fall inside the temporary directory instead of the
// user's profile.
void isolateProfile(const QString &root)
{
    const QString home = root + QLatin1String("/home");
    qputenv("HOME", home.toLocal8Bit());
    for (const auto &[name, sub] : {std::pair{"XDG_CONFIG_HOME", "/.config"},
                                    {"XDG_DATA_HOME", "/.local/share"},
                                    {"XDG_CACHE_HOME", "/.cache"}}) {
        QDir().mkpath(home + QLatin1String(sub));
        qputenv(name, (home + QLatin1String(sub)).toLocal8Bit());
    }
}

QUrl serverUrl(int index)
{
    return QUrl(QStringLiteral("https://site%1.example:8443/login").arg(index));
}

// The password and the form data carry both numbers: server 7, user 3 gives "password-7-3" and
// data "email=user3%40example.com&password=password-7-3".
PasswordEntry entryFor(int server, int user)
{
    PasswordEntry entry;
    entry.host = PasswordManager::createHost(serverUrl(server));
    entry.username = QStringLiteral("user%1@example.com").arg(user);
    entry.password = QStringLiteral("password-%1-%2").arg(server).arg(user);
    entry.data = QStringLiteral("email=user%1%40example.com&password=password-%2-%1").arg(user).arg(server).toUtf8();
    return entry;
}

struct Figures {
    double median;
    double p95;
    double worst;
};

// Times of one operation, in milliseconds.
Figures measure(int runs, const std::function<void(int)> &operation)
{
    QList<double> times;
    QElapsedTimer timer;
    for (int run = 0; run < runs; ++run) {
        timer.start();
        operation(run);
        times << timer.nsecsElapsed() / 1e6;
    }
    // Sorted so positions stand for ranks: with 500 runs the median is element 250 and the 95th
    // percentile element 475; with 100 runs, elements 50 and 95. runs must be at least 1 for the
    // indexing to have anything to read.
    std::sort(times.begin(), times.end());
    return {times.at(times.size() / 2), times.at(times.size() * 95 / 100), times.last()};
}

bool report(const char *what, const Figures &figures, double budget)
{
    // The verdict rests on the median alone; the 95th percentile and the worst time are only
    // printed.
    const bool ok = figures.median <= budget;
    std::printf("%s: median %.3f ms, 95th percentile %.3f ms, worst %.3f ms (need <= %.1f ms) %s\n", what,
                figures.median, figures.p95, figures.worst, budget, ok ? "ok" : "MISSED");
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir root;
    // Done before the application object is built and before any setting is written, so the run
    // stores everything in the temporary directory, which QTemporaryDir removes when root goes out
    // of scope.
    isolateProfile(root.path());
    QCoreApplication app(argc, argv);

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(root.filePath(QStringLiteral("kestrelhub")));
    if (!db.open()) {
        std::printf("could not create the database\n");
        return 1;
    }
    WebApplication::useWriteAheadLog(db);
    writeSetting(Keys::SavePasswordsOnSites, true);
    AutoFill autoFill;
    PasswordManager *manager = autoFill.passwordManager();

    // The fixture in one transaction; the operations measured below use none.
    db.transaction();
    // Row r goes to server r % 1000 as user r / 1000, so row 1234 is user 1 on site234, and every
    // server ends with users 0 to 9.
    for (int row = 0; row < StoredRows; ++row)
        manager->addEntry(entryFor(row % Servers, row / Servers));
    db.commit();
    if (manager->allEntries().size() != StoredRows) {
        std::printf("the fixture was not stored\n");
        return 1;
    }

    bool ok = true;
    int found = 0;
    // found sums the entries of all lookups; run % 1000 visits servers 0 to 499, each holding 10
    // rows, so 500 lookups should return 5,000.
    ok &= report("entriesFor, 10,000 rows (10 for the server)",
                 measure(LookupRuns, [&](int run) { found += manager->entriesFor(serverUrl(run % Servers)).size(); }),
                 LookupBudgetMs);
    if (found != LookupRuns * StoredRows / Servers)
        std::printf("  unexpected: %d entries found\n", found);

    // A form for user 100, whom the fixture never stored, reusing entryFor's username and form
    // data with the given password.
    const auto form = [](int server, int user, const QString &password) {
        const PasswordEntry e = entryFor(server, user);
        return SubmittedForm{e.username, password, e.data};
    };
    // Servers 0 to 99 see user 100 for the first time, so each save adds a login.
    ok &= report(
        "saveForm, new login",
        measure(SaveRuns, [&](int run) { autoFill.saveForm(serverUrl(run), form(run, 100, QStringLiteral("new"))); }),
        SaveBudgetMs);
    // Same servers and user with another password, so each save meets the login stored with "new".
    ok &=
        report("saveForm, changed password",
               measure(SaveRuns,
                       [&](int run) { autoFill.saveForm(serverUrl(run), form(run, 100, QStringLiteral("changed"))); }),
               SaveBudgetMs);
    // Repeats the previous saves unchanged; the stored password is now "changed", so each form
    // matches a login already known.
    ok &=
        report("saveForm, known login",
               measure(SaveRuns,
                       [&](int run) { autoFill.saveForm(serverUrl(run), form(run, 100, QStringLiteral("changed"))); }),
               SaveBudgetMs);
    // ok was combined with &=, so every bench ran and printed even after one missed.
    return ok ? 0 : 1;
}
