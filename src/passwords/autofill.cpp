/*
 * Ties the save-passwords setting and web pages to a PasswordManager it owns. fillPage runs the
 * fill script with the first entry of the page's server. saveForm turns a submitted form into a
 * new entry, or into an update of one with the same user name. The remaining methods pass straight
 * to the manager. Fill and save do nothing while the setting is off.
 */
#include "passwords/autofill.h"

#include "passwords/autofillscripts.h"
#include "passwords/passwordmanager.h"
#include "settings/settings.h"

#include <QWebEnginePage>

AutoFill::AutoFill(QObject *parent) : QObject(parent), m_manager(new PasswordManager(this)) {}

bool AutoFill::savingEnabled(const QUrl &url) const
{
    Q_UNUSED(url)
    return readBool(Keys::SavePasswordsOnSites);
}

QVector<PasswordEntry> AutoFill::fillPage(QWebEnginePage *page, const QUrl &url)
{
    if (!page || !savingEnabled(url))
        return {};
    const QVector<PasswordEntry> entries = m_manager->entriesFor(url);
    if (entries.isEmpty())
        return entries;
    page->runJavaScript(AutoFillScripts::fillScript(entries.first().data, url));
    return entries;
}

void AutoFill::saveForm(const QUrl &url, const SubmittedForm &form)
{
    if (!savingEnabled(url))
        return;
    PasswordEntry existing;
    QVector<PasswordEntry> entries = m_manager->entriesFor(url);
    for (PasswordEntry &entry : entries) {
        if (entry.username != form.username)
            continue;
        // Marked before the passwords are compared, so a changed login counts as used too.
        m_manager->markUsed(entry);
        if (entry.password == form.password)
            return; // known login: only its time of use changes
        existing = entry;
        existing.username = form.username;
        existing.password = form.password;
        existing.data = form.data;
        break;
    }
    // Set only when a matching user name came with a new password; otherwise the form becomes a
    // new entry for the url's host and scheme.
    if (existing.isValid()) {
        m_manager->updateEntry(existing);
        return;
    }
    PasswordEntry added;
    added.host = PasswordManager::createHost(url);
    added.scheme = url.scheme();
    added.username = form.username;
    added.password = form.password;
    added.data = form.data;
    m_manager->addEntry(added);
}

QVector<PasswordEntry> AutoFill::allEntries()
{
    return m_manager->allEntries();
}

bool AutoFill::updateEntry(const PasswordEntry &entry)
{
    return m_manager->updateEntry(entry);
}

void AutoFill::removeEntry(const PasswordEntry &entry)
{
    m_manager->removeEntry(entry);
}

void AutoFill::removeAllEntries()
{
    m_manager->removeAllEntries();
}
