/*
 * Stores logins in the autofill_encrypted table of the default database connection. User name,
 * password and form data are encrypted with the TextCipher, while server and scheme stay in clear
 * for lookups. The constructor runs prepareTable once; every other method gets the connection,
 * binds its values to one of the fixed statements below and logs a failing statement. rowsOf is
 * the shared lookup: entriesFor keeps its readable rows for filling, and addEntry uses both kinds
 * to decide between skipping, replacing and inserting. Rows that do not decrypt are kept and
 * listed rather than dropped.
 */
#include "passwords/databasepasswordbackend.h"

#include "passwords/serverkey.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace
{

// The table is shared with earlier clients; these texts fix its layout.
constexpr char CreateTableStatement[] =
    "CREATE TABLE autofill_encrypted (data_encrypted TEXT, id INTEGER PRIMARY KEY,password_encrypted TEXT, "
    "server TEXT, username_encrypted TEXT, last_used NUMERIC)";
// Lookups go by server, so the index covers that column alone.
constexpr char CreateIndexStatement[] = "CREATE INDEX autofillEncryptedServer ON autofill_encrypted(server ASC)";
// Added to tables of earlier versions too. Their rows keep NULL, which counts
// as SchemeOfOlderRows.
constexpr char SchemeColumn[] = "scheme";
constexpr char AddSchemeColumnStatement[] = "ALTER TABLE autofill_encrypted ADD COLUMN scheme TEXT";
// Logins were saved without their scheme before; they are taken for the
// secure one, so a plain-http page of the same server never gets them.
constexpr char SchemeOfOlderRows[] = "https";
// Binds: server, SchemeOfOlderRows, scheme.
constexpr char EntriesForStatement[] =
    "SELECT id, username_encrypted, password_encrypted, data_encrypted FROM autofill_encrypted "
    "WHERE server=? AND COALESCE(scheme, ?)=? ORDER BY last_used DESC";
// Binds: SchemeOfOlderRows.
constexpr char AllEntriesStatement[] = "SELECT id, server, username_encrypted, password_encrypted, data_encrypted, "
                                       "COALESCE(scheme, ?) FROM autofill_encrypted";
// last_used is set by the database to seconds since the epoch, which is what the DESC order of
// entry lookups sorts on.
constexpr char InsertStatement[] =
    "INSERT INTO autofill_encrypted (server, data_encrypted, username_encrypted, password_encrypted, scheme, "
    "last_used) VALUES (?,?,?,?,?,strftime('%s', 'now'))";
// Puts a new login into the place of a row that cannot be decrypted.
constexpr char ReplaceRowStatement[] =
    "UPDATE autofill_encrypted SET data_encrypted=?, username_encrypted=?, password_encrypted=?, "
    "last_used=strftime('%s', 'now') WHERE id=?";
// Binds: user name, password, server, SchemeOfOlderRows, scheme.
constexpr char UpdateServerStatement[] = "UPDATE autofill_encrypted SET username_encrypted=?, password_encrypted=? "
                                         "WHERE server=? AND COALESCE(scheme, ?)=?";
// Targets one row by id; used when the entry carries form data.
constexpr char UpdateRowStatement[] =
    "UPDATE autofill_encrypted SET data_encrypted=?, username_encrypted=?, password_encrypted=? WHERE id=?";
// Refreshing last_used moves the row to the front of later lookups for its server and scheme.
constexpr char MarkUsedStatement[] = "UPDATE autofill_encrypted SET last_used=strftime('%s', 'now') WHERE id=?";
constexpr char RemoveStatement[] = "DELETE FROM autofill_encrypted WHERE id=?";
// Deletes every row, those of InternalServer too, which allEntries never lists.
constexpr char RemoveAllStatement[] = "DELETE FROM autofill_encrypted";

QSqlDatabase database()
{
    // The second argument opens the connection if it is closed; callers still check isOpen, since
    // opening can fail.
    return QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), true);
}

// Failures are quiet for the user; the log names the statement's error only,
// never a value.
bool execLogged(QSqlQuery &query)
{
    if (query.exec())
        return true;
    qWarning("Saved passwords: %s", qPrintable(query.lastError().text()));
    return false;
}

bool execLogged(QSqlQuery &query, const char *statement)
{
    if (query.exec(QLatin1String(statement)))
        return true;
    qWarning("Saved passwords: %s", qPrintable(query.lastError().text()));
    return false;
}

// An entry's scheme as stored: lower case; none given counts as an older row's.
QString storedScheme(const QString &scheme)
{
    // For example "HTTPS" becomes "https" and an empty scheme becomes "https", so lookups compare
    // against the same lower-case text the rows hold.
    return scheme.isEmpty() ? QLatin1String(SchemeOfOlderRows) : scheme.toLower();
}

} // namespace

DatabasePasswordBackend::DatabasePasswordBackend(const QString &passphrase)
    : DatabasePasswordBackend(TextCipher(passphrase))
{
}

DatabasePasswordBackend::DatabasePasswordBackend(const TextCipher &cipher) : m_cipher(cipher)
{
    prepareTable();
}

void DatabasePasswordBackend::prepareTable()
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        return;
    QSqlQuery query(db);
    // The index is created only after the table is, so a failed create leaves no index without its
    // table.
    if (!db.tables().contains(QLatin1String(TableName))) {
        if (!execLogged(query, CreateTableStatement))
            return;
        execLogged(query, CreateIndexStatement);
    }
    // Also runs right after a fresh create, since the create statement has no scheme column.
    if (!db.record(QLatin1String(TableName)).contains(QLatin1String(SchemeColumn)))
        execLogged(query, AddSchemeColumnStatement);
}

bool DatabasePasswordBackend::decryptInto(PasswordEntry &entry, const QVariant &username, const QVariant &password,
                                          const QVariant &data) const
{
    const std::optional<QString> name = m_cipher.decrypt(username.toString());
    const std::optional<QString> secret = m_cipher.decrypt(password.toString());
    // The form data was bound as bytes; read them back as the hex text they are.
    const std::optional<QString> form = m_cipher.decrypt(QString::fromUtf8(data.toByteArray()));
    if (!name || !secret || !form)
        return false;
    entry.username = *name;
    entry.password = *secret;
    entry.data = form->toUtf8();
    return true;
}

QVector<PasswordEntry> DatabasePasswordBackend::rowsOf(const QString &host, const QString &scheme)
{
    QVector<PasswordEntry> entries;
    QSqlDatabase db = database();
    if (!db.isOpen())
        return entries;
    QSqlQuery query(db);
    // Results are read once, front to back, so the query need not keep earlier rows.
    query.setForwardOnly(true);
    query.prepare(QLatin1String(EntriesForStatement));
    query.addBindValue(host);
    // Example: a row saved before the scheme column has NULL there; COALESCE turns it into https,
    // so it matches a request for https and not one for http.
    query.addBindValue(QLatin1String(SchemeOfOlderRows));
    query.addBindValue(scheme);
    if (!execLogged(query))
        return entries;
    while (query.next()) {
        PasswordEntry entry;
        entry.id = query.value(0);
        entry.host = host;
        // The requested scheme is already in stored form, so it also stands for rows whose column
        // is NULL.
        entry.scheme = scheme;
        // A row that fails to decrypt is still returned, with readable false and no texts, so
        // addEntry can find it.
        entry.readable = decryptInto(entry, query.value(1), query.value(2), query.value(3));
        entries.append(entry);
    }
    return entries;
}

QVector<PasswordEntry> DatabasePasswordBackend::entriesFor(const QUrl &url)
{
    // Unreadable rows are dropped here, so a fill never uses a row without decrypted texts.
    QVector<PasswordEntry> entries = rowsOf(serverKey(url), storedScheme(url.scheme()));
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const PasswordEntry &e) { return !e.readable; }),
                  entries.end());
    return entries;
}

QVector<PasswordEntry> DatabasePasswordBackend::allEntries()
{
    QVector<PasswordEntry> entries;
    QSqlDatabase db = database();
    if (!db.isOpen())
        return entries;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QLatin1String(AllEntriesStatement));
    query.addBindValue(QLatin1String(SchemeOfOlderRows));
    if (!execLogged(query))
        return entries;
    while (query.next()) {
        PasswordEntry entry;
        entry.id = query.value(0);
        entry.host = query.value(1).toString();
        // Such rows are left out of the list only; they stay in the table.
        if (entry.host == QLatin1String(InternalServer))
            continue;
        // Column 5 is the COALESCE result, so older rows show as https.
        entry.scheme = query.value(5).toString();
        // Listed all the same, so the user can see and remove them.
        entry.readable = decryptInto(entry, query.value(2), query.value(3), query.value(4));
        entries.append(entry);
    }
    return entries;
}

void DatabasePasswordBackend::addEntry(const PasswordEntry &entry)
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        return;
    const QString scheme = storedScheme(entry.scheme);
    const QVector<PasswordEntry> rows = rowsOf(entry.host, scheme);
    // One entry without form data per server and scheme.
    const auto readable = std::find_if(rows.begin(), rows.end(), [](const PasswordEntry &e) { return e.readable; });
    // Example: a login without form data for a server and scheme that already have a readable row
    // is dropped; with form data it goes on to replace or insert.
    if (entry.data.isEmpty() && readable != rows.end())
        return;
    QSqlQuery query(db);
    // A row that cannot be decrypted is most likely this login saved under
    // another passphrase: the new one takes its place instead of joining it.
    const auto unreadable = std::find_if(rows.begin(), rows.end(), [](const PasswordEntry &e) { return !e.readable; });
    if (unreadable != rows.end()) {
        query.prepare(QLatin1String(ReplaceRowStatement));
        // The form data is bound as Latin-1 bytes of the cipher text, which decryptInto reads back
        // with toByteArray.
        query.addBindValue(m_cipher.encrypt(QString::fromUtf8(entry.data)).toLatin1());
        query.addBindValue(m_cipher.encrypt(entry.username));
        query.addBindValue(m_cipher.encrypt(entry.password));
        // Server and scheme stay as they are, since rowsOf already matched on both. Only the first
        // unreadable row is replaced.
        query.addBindValue(unreadable->id);
        execLogged(query);
        return;
    }
    query.prepare(QLatin1String(InsertStatement));
    query.addBindValue(entry.host);
    query.addBindValue(m_cipher.encrypt(QString::fromUtf8(entry.data)).toLatin1());
    query.addBindValue(m_cipher.encrypt(entry.username));
    query.addBindValue(m_cipher.encrypt(entry.password));
    // Bound in stored form, so a later lookup by the same scheme matches the row directly.
    query.addBindValue(scheme);
    execLogged(query);
}

bool DatabasePasswordBackend::updateEntry(const PasswordEntry &entry)
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        return false;
    QSqlQuery query(db);
    // Without form data, every row of the server and scheme gets the new user name and password;
    // with it, only the row of entry.id changes, form data included.
    if (entry.data.isEmpty()) {
        query.prepare(QLatin1String(UpdateServerStatement));
        query.addBindValue(m_cipher.encrypt(entry.username));
        query.addBindValue(m_cipher.encrypt(entry.password));
        query.addBindValue(entry.host);
        query.addBindValue(QLatin1String(SchemeOfOlderRows));
        query.addBindValue(storedScheme(entry.scheme));
    } else {
        query.prepare(QLatin1String(UpdateRowStatement));
        query.addBindValue(m_cipher.encrypt(QString::fromUtf8(entry.data)).toLatin1());
        query.addBindValue(m_cipher.encrypt(entry.username));
        query.addBindValue(m_cipher.encrypt(entry.password));
        query.addBindValue(entry.id);
    }
    // True means the statement ran, not that any row matched.
    return execLogged(query);
}

void DatabasePasswordBackend::markUsed(PasswordEntry &entry)
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        return;
    QSqlQuery query(db);
    query.prepare(QLatin1String(MarkUsedStatement));
    // An entry without a stored id binds NULL, which matches no row, so nothing changes.
    query.addBindValue(entry.id);
    execLogged(query);
}

void DatabasePasswordBackend::removeEntry(const PasswordEntry &entry)
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        return;
    QSqlQuery query(db);
    query.prepare(QLatin1String(RemoveStatement));
    query.addBindValue(entry.id);
    execLogged(query);
}

void DatabasePasswordBackend::removeAllEntries()
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        return;
    QSqlQuery query(db);
    execLogged(query, RemoveAllStatement);
}
