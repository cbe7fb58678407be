#include "app/applicationdatabase.h"

#include "downloads/downloaditemstore.h"
#include "settings/damagedfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace
{

constexpr char Driver[] = "QSQLITE";
constexpr char ReadCheck[] = "SELECT count(*) FROM sqlite_master";
// SQLite's result codes for a file that is damaged or no database at all.
constexpr char CorruptCode[] = "11";
constexpr char NotADatabaseCode[] = "26";

// SQLite opens any file; a damaged or foreign one shows at the first read.
bool isDamaged(QSqlDatabase &database)
{
    QSqlQuery check(database);
    if (check.exec(QLatin1String(ReadCheck)))
        return false;
    const QString code = check.lastError().nativeErrorCode();
    return code == QLatin1String(CorruptCode) || code == QLatin1String(NotADatabaseCode);
}

} // namespace

QSqlDatabase openApplicationDatabase(const QString &path)
{
    QSqlDatabase database = QSqlDatabase::addDatabase(QLatin1String(Driver));
    database.setDatabaseName(path);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        qWarning("Could not create the data folder %s", qPrintable(folder));
    if (!database.open()) {
        qWarning("Could not open the database %s: %s", qPrintable(path), qPrintable(database.lastError().text()));
        return database;
    }
    if (isDamaged(database)) {
        database.close();
        const QString keptAs = damagedFilePath(path);
        if (QFile::rename(path, keptAs)) {
            qWarning("The database %s is damaged; it is kept as %s and a new one is started", qPrintable(path),
                     qPrintable(keptAs));
        } else {
            qWarning("The database %s is damaged and could not be moved aside", qPrintable(path));
            return database;
        }
        if (!database.open()) {
            qWarning("Could not open the database %s: %s", qPrintable(path), qPrintable(database.lastError().text()));
            return database;
        }
    }
    // Also for a file that exists without them (an empty file, an interrupted first start).
    createDownloadTable();
    return database;
}
