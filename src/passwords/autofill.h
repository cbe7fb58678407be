#pragma once

#include "passwords/passwordentry.h"

#include <QObject>
#include <QUrl>
#include <QVector>

class PasswordManager;
class QWebEnginePage;

// What a page reports when a form with a password is submitted.
struct SubmittedForm {
    QString username;
    QString password;
    QByteArray data; // the form's text fields, encoded
};

// Saves submitted logins without asking and fills them into pages as they
// load, both only while saving passwords is switched on. One per application.
class AutoFill : public QObject
{
    Q_OBJECT

public:
    explicit AutoFill(QObject *parent = nullptr);

    bool savingEnabled(const QUrl &url) const;
    // Fills the most recently used entry of the page's server into the page;
    // returns every entry of that server.
    QVector<PasswordEntry> fillPage(QWebEnginePage *page, const QUrl &url);
    void saveForm(const QUrl &url, const SubmittedForm &form);

    QVector<PasswordEntry> allEntries();
    bool updateEntry(const PasswordEntry &entry);
    void removeEntry(const PasswordEntry &entry);
    void removeAllEntries();

    PasswordManager *passwordManager() const { return m_manager; }

private:
    PasswordManager *m_manager;
};
