#pragma once

#include "passwords/passwordentry.h"

#include <QUrl>
#include <QVector>

// Where saved credentials live.
class PasswordBackend
{
public:
    virtual ~PasswordBackend() = default;

    // The readable entries of the address's server saved from its scheme,
    // most recently used first.
    virtual QVector<PasswordEntry> entriesFor(const QUrl &url) = 0;
    // Every entry, those that cannot be decrypted included (not readable).
    virtual QVector<PasswordEntry> allEntries() = 0;
    // Takes the place of an unreadable entry of the same server and scheme
    // when there is one.
    virtual void addEntry(const PasswordEntry &entry) = 0;
    virtual bool updateEntry(const PasswordEntry &entry) = 0;
    virtual void markUsed(PasswordEntry &entry) = 0;
    virtual void removeEntry(const PasswordEntry &entry) = 0;
    virtual void removeAllEntries() = 0;

    virtual void setActive(bool active) { m_active = active; }
    virtual bool hasSettings() const { return false; }
    bool isActive() const { return m_active; }

private:
    bool m_active = false;
};
