#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>

// One saved credential. `host` is the server key (see PasswordManager) and is
// stored in plain text; the other texts are encrypted in the store.
struct PasswordEntry {
    QVariant id; // row id; invalid until stored
    QString host;
    QString username;
    QString password;
    QByteArray data; // the submitted form fields, encoded; empty without form data
    int updated = -1;

    bool isValid() const { return !password.isEmpty() && !host.isEmpty(); }
};

Q_DECLARE_METATYPE(PasswordEntry)
