#pragma once

#include "passwords/passwordentry.h"

#include <QObject>
#include <QUrl>
#include <QVector>
#include <memory>

class PasswordBackend;

// The saved credentials as the rest of the client sees them: forwards to the
// one store behind it.
class PasswordManager : public QObject
{
    Q_OBJECT

public:
    // A store in the application database, keyed by the passphrase setting.
    explicit PasswordManager(QObject *parent = nullptr);
    // For tests: any store.
    PasswordManager(std::unique_ptr<PasswordBackend> backend, QObject *parent);
    ~PasswordManager() override;

    QVector<PasswordEntry> entriesFor(const QUrl &url);
    QVector<PasswordEntry> allEntries();
    void addEntry(const PasswordEntry &entry);
    bool updateEntry(const PasswordEntry &entry);
    void markUsed(PasswordEntry &entry);
    void removeEntry(const PasswordEntry &entry);
    void removeAllEntries();

    static QString createHost(const QUrl &url);
    static QByteArray urlEncodePassword(const QString &password);

private:
    std::unique_ptr<PasswordBackend> m_backend;
};
