#pragma once

#include "passwords/passwordbackend.h"
#include "passwords/textcipher.h"

#include <optional>

// The saved credentials in the table "autofill_encrypted" of the application
// database (the default connection). The server stays readable so rows can be
// looked up by it; user name, password and form data are encrypted. Each row
// also names the scheme its login was saved from and serves only pages of it.
class DatabasePasswordBackend : public PasswordBackend
{
public:
    // Creates the table and its index when the database lacks them, and adds
    // the scheme column to a table of an earlier version.
    explicit DatabasePasswordBackend(const QString &passphrase);
    // For tests: a cipher with a given key and IV.
    explicit DatabasePasswordBackend(const TextCipher &cipher);

    static constexpr char TableName[] = "autofill_encrypted";
    // Rows of this server are the client's own and are never listed in full.
    static constexpr char InternalServer[] = "kestrelhub.internal";

    QVector<PasswordEntry> entriesFor(const QUrl &url) override;
    QVector<PasswordEntry> allEntries() override;
    void addEntry(const PasswordEntry &entry) override;
    bool updateEntry(const PasswordEntry &entry) override;
    void markUsed(PasswordEntry &entry) override;
    void removeEntry(const PasswordEntry &entry) override;
    void removeAllEntries() override;

private:
    void prepareTable();
    // Every row of the server saved from that scheme, most recently used
    // first, those that do not decrypt included (marked unreadable).
    QVector<PasswordEntry> rowsOf(const QString &host, const QString &scheme);
    // Decrypts the three stored texts into the entry; false (and the entry's
    // texts left empty) when any of them does not decrypt.
    bool decryptInto(PasswordEntry &entry, const QVariant &username, const QVariant &password,
                     const QVariant &data) const;

    TextCipher m_cipher;
};
