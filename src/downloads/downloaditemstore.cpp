/*
 * Stores the client's download records in the downloaditem table on the default SQL connection.
 * Each function first checks that the connection is open and otherwise returns false or an empty
 * result without touching the database. Statements that take values are prepared with bound
 * parameters, and every key goes through text() so that null and empty keys match the same rows.
 * Inserted rows start as not finished; the state and size are changed later by key, and
 * finishedFileKeys lists rows whose state is 1.
 */
#include "downloads/downloaditemstore.h"

#include "bridge/jsliteral.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace
{

constexpr char CreateTableStatement[] =
    "CREATE TABLE downloaditem (id integer primary key, filekey varchar(50) DEFAULT '',filename TEXT,url TEXT "
    "DEFAULT '',location TEXT DEFAULT '',filesize TEXT DEFAULT '',fileState integer DEFAULT 0)";
constexpr char InsertStatement[] = "INSERT INTO downloaditem (filekey,filename,url,location,filesize,fileState)VALUES "
                                   "(:filekey,:filename,:url,:location,:filesize,:fileState)";
constexpr char RemoveAllStatement[] = "delete from downloaditem";
constexpr char RemoveStatement[] = "delete from downloaditem where filekey=:filekey";
constexpr char UpdateStateStatement[] = "update downloaditem set fileState=:fileState where filekey=:filekey";
constexpr char UpdateSizeAndStateStatement[] =
    "update downloaditem set filesize=:filesize,fileState=:fileState where filekey=:filekey";
constexpr char LocationStatement[] = "select location from downloaditem where filekey=:filekey;";
constexpr char FinishedKeysStatement[] = "select filekey from downloaditem where fileState=1;";
constexpr char ListStatement[] = "select filename,location,filesize,filestate,filekey from downloaditem;";

// Shorter keys are test or placeholder keys of the service, never real files.
constexpr int MinimumListedKeyLength = 10;

QSqlDatabase database()
{
    // Passing false fetches the existing default connection without opening it; if none was added
    // it is invalid and reads as closed.
    return QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
}

bool isOpen()
{
    return database().isOpen();
}

// A null text would be bound as NULL, which no "filekey=" comparison matches;
// empty keys are stored and looked up as ''.
QString text(const QString &value)
{
    return value.isNull() ? QString(QLatin1String("")) : value;
}

bool execLogged(QSqlQuery &query)
{
    if (query.exec())
        return true;
    qWarning("Download records: %s", qPrintable(query.lastError().text()));
    return false;
}

} // namespace

bool createDownloadTable()
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        return false;
    // Only the table name is checked; an existing table is kept as it is.
    if (db.tables(QSql::Tables).contains(QLatin1String(DownloadTableName)))
        return true;
    QSqlQuery query(db);
    if (query.exec(QLatin1String(CreateTableStatement)))
        return true;
    qWarning("Could not create the download records: %s", qPrintable(query.lastError().text()));
    return false;
}

bool insertDownload(const DownloadRecord &record)
{
    if (!isOpen())
        return false;
    QSqlQuery query(database());
    query.prepare(QLatin1String(InsertStatement));
    query.bindValue(QStringLiteral(":filekey"), text(record.filekey));
    query.bindValue(QStringLiteral(":filename"), text(record.filename));
    query.bindValue(QStringLiteral(":url"), text(record.url));
    query.bindValue(QStringLiteral(":location"), text(record.location));
    query.bindValue(QStringLiteral(":filesize"), text(record.filesize));
    // A new row's state is always FileNotFinished, whatever the record holds.
    query.bindValue(QStringLiteral(":fileState"), int(FileNotFinished));
    return execLogged(query);
}

bool removeAllDownloads()
{
    if (!isOpen())
        return false;
    QSqlQuery query(database());
    // Removes every row; the statement takes no values, so it is run directly.
    if (query.exec(QLatin1String(RemoveAllStatement)))
        return true;
    qWarning("Download records: %s", qPrintable(query.lastError().text()));
    return false;
}

bool removeDownload(const QString &fileKey)
{
    if (!isOpen())
        return false;
    QSqlQuery query(database());
    query.prepare(QLatin1String(RemoveStatement));
    // Removes every row with this key; a key with no rows still counts as success.
    query.bindValue(QStringLiteral(":filekey"), text(fileKey));
    return execLogged(query);
}

bool updateFileState(int state, const QString &fileKey)
{
    if (!isOpen())
        return false;
    QSqlQuery query(database());
    query.prepare(QLatin1String(UpdateStateStatement));
    // The state is stored as given; finishedFileKeys treats 1 as finished.
    query.bindValue(QStringLiteral(":fileState"), state);
    query.bindValue(QStringLiteral(":filekey"), text(fileKey));
    return execLogged(query);
}

bool updateFileSizeAndState(int state, const QString &fileSize, const QString &fileKey)
{
    if (!isOpen())
        return false;
    QSqlQuery query(database());
    query.prepare(QLatin1String(UpdateSizeAndStateStatement));
    query.bindValue(QStringLiteral(":fileState"), state);
    query.bindValue(QStringLiteral(":filesize"), text(fileSize));
    query.bindValue(QStringLiteral(":filekey"), text(fileKey));
    return execLogged(query);
}

QString locationOfFile(const QString &fileKey)
{
    if (!isOpen())
        return QString();
    QSqlQuery query(database());
    query.prepare(QLatin1String(LocationStatement));
    query.bindValue(QStringLiteral(":filekey"), text(fileKey));
    if (!execLogged(query))
        return QString();
    QString location;
    // When several rows share a key, the last row returned wins; no row, a closed database and a
    // failed query all give an empty string.
    while (query.next())
        location = query.value(0).toString();
    return location;
}

QString finishedFileKeys()
{
    if (!isOpen())
        return QString();
    QSqlQuery query(database());
    if (!query.exec(QLatin1String(FinishedKeysStatement))) {
        qWarning("Download records: %s", qPrintable(query.lastError().text()));
        return QString();
    }
    QString keys;
    while (query.next()) {
        const QString key = query.value(0).toString();
        // Keys shorter than ten characters are skipped: "short9" never appears.
        if (key.size() < MinimumListedKeyLength)
            continue;
        // Each key as a proper literal, so a quote in a stored key cannot end the array early.
        keys += jsStringLiteral(key) + QLatin1Char(',');
    }
    return keys;
}

QList<StoredDownload> readAllDownloads()
{
    QList<StoredDownload> rows;
    QSqlDatabase db = database();
    if (!db.isOpen())
        return rows;
    QSqlQuery query(db);
    // Rows are read once in order, so the driver need not keep earlier ones.
    query.setForwardOnly(true);
    // Unlike the other queries, a failure here is not logged; the list is simply empty.
    if (!query.exec(QLatin1String(ListStatement)))
        return rows;
    while (query.next()) {
        StoredDownload row;
        // Column indexes follow the select list: filename, location, filesize, filestate, filekey.
        row.filename = query.value(0).toString();
        row.location = query.value(1).toString();
        row.filesize = query.value(2).toString();
        row.fileState = query.value(3).toInt();
        row.filekey = query.value(4).toString();
        rows.append(row);
    }
    return rows;
}
