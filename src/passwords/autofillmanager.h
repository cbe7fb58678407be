#pragma once

#include <QPoint>
#include <QWidget>

class PasswordManager;
class QTreeWidgetItem;

namespace Ui
{
class AutoFillManager;
}

// The saved-passwords list: search by server, show (after asking), copy,
// edit and remove entries. Passwords stay masked until the user confirms.
class AutoFillManager : public QWidget
{
    Q_OBJECT

public:
    explicit AutoFillManager(PasswordManager *manager, QWidget *parent = nullptr);
    ~AutoFillManager() override;

    // Item data role of column 0 that holds the row's PasswordEntry.
    static constexpr int EntryRole = Qt::UserRole + 10;
    static constexpr char Mask[] = "*****";

private slots:
    void loadPasswords();
    void removePass();
    void removeAllPass();
    void editPass();
    void showPasswords();
    void copyPassword();
    void copyUsername();
    void passwordContextMenu(const QPoint &pos);

private:
    // A row whose login cannot be decrypted: said so instead of a user name,
    // with no password; it can be removed and nothing else.
    void markUnreadable(QTreeWidgetItem *item) const;

    Ui::AutoFillManager *ui;
    PasswordManager *m_passwordManager;
    bool passwordsShown = false;
};
