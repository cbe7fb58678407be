/*
 * Hands every credential call straight through to the one PasswordBackend it owns, and exposes the
 * server-key and form-encoding helpers as statics. The parameterless constructor builds a
 * database-backed store whose key comes from the passphrase setting, read once at construction.
 * The other constructor lets any store be injected.
 */
#include "passwords/passwordmanager.h"

#include "passwords/databasepasswordbackend.h"
#include "passwords/serverkey.h"
#include "settings/settings.h"

PasswordManager::PasswordManager(QObject *parent)
    : PasswordManager(std::make_unique<DatabasePasswordBackend>(readSetting(Keys::PasswordStorePassphrase).toString()),
                      parent)
{
}

// The manager owns the store from here on. m_backend is never reset in this class, so every
// forwarding method below dereferences it without a check.
PasswordManager::PasswordManager(std::unique_ptr<PasswordBackend> backend, QObject *parent)
    : QObject(parent), m_backend(std::move(backend))
{
    // Registered at run time under the same name as the Q_DECLARE_METATYPE type, so PasswordEntry
    // can travel through queued signal connections.
    qRegisterMetaType<PasswordEntry>("PasswordEntry");
}

PasswordManager::~PasswordManager() = default;

QVector<PasswordEntry> PasswordManager::entriesFor(const QUrl &url)
{
    return m_backend->entriesFor(url);
}

QVector<PasswordEntry> PasswordManager::allEntries()
{
    return m_backend->allEntries();
}

void PasswordManager::addEntry(const PasswordEntry &entry)
{
    m_backend->addEntry(entry);
}

bool PasswordManager::updateEntry(const PasswordEntry &entry)
{
    return m_backend->updateEntry(entry);
}

void PasswordManager::markUsed(PasswordEntry &entry)
{
    m_backend->markUsed(entry);
}

void PasswordManager::removeEntry(const PasswordEntry &entry)
{
    m_backend->removeEntry(entry);
}

void PasswordManager::removeAllEntries()
{
    m_backend->removeAllEntries();
}

QString PasswordManager::createHost(const QUrl &url)
{
    return serverKey(url);
}

QByteArray PasswordManager::urlEncodePassword(const QString &password)
{
    return encodeFormValue(password);
}
