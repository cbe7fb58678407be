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
    // The scheme of the page the login was saved from ("https" for logins
    // saved before schemes were kept); it is filled only into pages of it.
    QString scheme;
    // False for a stored row that could not be decrypted: its user name,
    // password and data are then empty and it is never filled in.
    bool readable = true;

    bool isValid() const { return !password.isEmpty() && !host.isEmpty(); }
};

Q_DECLARE_METATYPE(PasswordEntry)
