#include "passwords/databasepasswordbackend.h"

#include "passwords/serverkey.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace
{

// The table is shared with earlier clients; these texts fix its layout.
constexpr char CreateTableStatement[] =
    "CREATE TABLE autofill_encrypted (data_encrypted TEXT, id INTEGER PRIMARY KEY,password_encrypted TEXT, "
    "server TEXT, username_encrypted TEXT, last_used NUMERIC)";
constexpr char CreateIndexStatement[] = "CREATE INDEX autofillEncryptedServer ON autofill_encrypted(server ASC)";
constexpr char EntriesForStatement[] = "SELECT id, username_encrypted, password_encrypted, data_encrypted FROM "
                                       "autofill_encrypted WHERE server=? ORDER BY last_used DESC";
constexpr char AllEntriesStatement[] =
    "SELECT id, server, username_encrypted, password_encrypted, data_encrypted FROM autofill_encrypted";
constexpr char ServerHasRowsStatement[] = "SELECT username_encrypted FROM autofill_encrypted WHERE server=?";
constexpr char InsertStatement[] = "INSERT INTO autofill_encrypted (server, data_encrypted, username_encrypted, "
                                   "password_encrypted, last_used) VALUES (?,?,?,?,strftime('%s', 'now'))";
constexpr char UpdateServerStatement[] =
    "UPDATE autofill_encrypted SET username_encrypted=?, password_encrypted=? WHERE server=?";
constexpr char UpdateRowStatement[] =
    "UPDATE autofill_encrypted SET data_encrypted=?, username_encrypted=?, password_encrypted=? WHERE id=?";
constexpr char MarkUsedStatement[] = "UPDATE autofill_encrypted SET last_used=strftime('%s', 'now') WHERE id=?";
constexpr char RemoveStatement[] = "DELETE FROM autofill_encrypted WHERE id=?";
constexpr char RemoveAllStatement[] = "DELETE FROM autofill_encrypted";

QSqlDatabase database()
{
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

} // namespace

DatabasePasswordBackend::DatabasePasswordBackend(const QString &passphrase)
    : DatabasePasswordBackend(TextCipher(passphrase))
{
}

DatabasePasswordBackend::DatabasePasswordBackend(const TextCipher &cipher) : m_cipher(cipher)
{
    createTableIfMissing();
}

void DatabasePasswordBackend::createTableIfMissing()
{
    QSqlDatabase db = database();
    if (!db.isOpen() || db.tables().contains(QLatin1String(TableName)))
        return;
    QSqlQuery query(db);
    if (execLogged(query, CreateTableStatement))
        execLogged(query, CreateIndexStatement);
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

QVector<PasswordEntry> DatabasePasswordBackend::entriesFor(const QUrl &url)
{
    QVector<PasswordEntry> entries;
    QSqlDatabase db = database();
    if (!db.isOpen())
        return entries;
    const QString host = serverKey(url);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QLatin1String(EntriesForStatement));
    query.addBindValue(host);
    if (!execLogged(query))
        return entries;
    while (query.next()) {
        PasswordEntry entry;
        entry.id = query.value(0);
        entry.host = host;
        if (decryptInto(entry, query.value(1), query.value(2), query.value(3)))
            entries.append(entry);
    }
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
    if (!execLogged(query, AllEntriesStatement))
        return entries;
    while (query.next()) {
        PasswordEntry entry;
        entry.id = query.value(0);
        entry.host = query.value(1).toString();
        if (entry.host == QLatin1String(InternalServer))
            continue;
        if (decryptInto(entry, query.value(2), query.value(3), query.value(4)))
            entries.append(entry);
    }
    return entries;
}

void DatabasePasswordBackend::addEntry(const PasswordEntry &entry)
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        return;
    // One entry without form data per server.
    if (entry.data.isEmpty()) {
        QSqlQuery check(db);
        check.setForwardOnly(true);
        check.prepare(QLatin1String(ServerHasRowsStatement));
        check.addBindValue(entry.host);
        if (!execLogged(check) || check.next())
            return;
    }
    QSqlQuery query(db);
    query.prepare(QLatin1String(InsertStatement));
    query.addBindValue(entry.host);
    query.addBindValue(m_cipher.encrypt(QString::fromUtf8(entry.data)).toLatin1());
    query.addBindValue(m_cipher.encrypt(entry.username));
    query.addBindValue(m_cipher.encrypt(entry.password));
    execLogged(query);
}

bool DatabasePasswordBackend::updateEntry(const PasswordEntry &entry)
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        return false;
    QSqlQuery query(db);
    if (entry.data.isEmpty()) {
        query.prepare(QLatin1String(UpdateServerStatement));
        query.addBindValue(m_cipher.encrypt(entry.username));
        query.addBindValue(m_cipher.encrypt(entry.password));
        query.addBindValue(entry.host);
    } else {
        query.prepare(QLatin1String(UpdateRowStatement));
        query.addBindValue(m_cipher.encrypt(QString::fromUtf8(entry.data)).toLatin1());
        query.addBindValue(m_cipher.encrypt(entry.username));
        query.addBindValue(m_cipher.encrypt(entry.password));
        query.addBindValue(entry.id);
    }
    return execLogged(query);
}

void DatabasePasswordBackend::markUsed(PasswordEntry &entry)
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        return;
    QSqlQuery query(db);
    query.prepare(QLatin1String(MarkUsedStatement));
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
