/*
 * Lists the saved logins in a tree, one row per entry, with the whole PasswordEntry kept on the
 * row under EntryRole. The slots read that entry back to remove, edit or copy, and update the
 * store before the row. Passwords show as a mask until the user confirms showing them;
 * passwordsShown tracks that state across reloads and edits. Rows that do not decrypt are listed
 * dimmed and can only be removed.
 */
#include "passwords/autofillmanager.h"

#include "app/messagebox.h"
#include "passwords/passwordentry.h"
#include "passwords/passwordmanager.h"
#include "ui_autofillmanager.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QTimer>

namespace
{

constexpr int ServerColumnWidth = 125;

// Every row gets its entry in column 0 when loaded, so this works on any row of the tree; the item
// must not be null.
PasswordEntry entryOf(const QTreeWidgetItem *item)
{
    return item->data(0, AutoFillManager::EntryRole).value<PasswordEntry>();
}

} // namespace

AutoFillManager::AutoFillManager(PasswordManager *manager, QWidget *parent)
    : QWidget(parent), ui(new Ui::AutoFillManager), m_passwordManager(manager)
{
    ui->setupUi(this);
    // In right-to-left layouts the header text is right-aligned, but the tree stays left to right
    // so server, user name and password keep their column order.
    if (isRightToLeft()) {
        for (int column = 0; column < 3; ++column)
            ui->treePass->headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        ui->treePass->setLayoutDirection(Qt::LeftToRight);
    }
    ui->treePass->setColumnWidth(0, ServerColumnWidth);

    connect(ui->editPass, &QPushButton::clicked, this, &AutoFillManager::editPass);
    connect(ui->removePass, &QPushButton::clicked, this, &AutoFillManager::removePass);
    connect(ui->removeAllPass, &QPushButton::clicked, this, &AutoFillManager::removeAllPass);
    connect(ui->showPasswords, &QPushButton::clicked, this, &AutoFillManager::showPasswords);
    connect(ui->search, &QLineEdit::textChanged, ui->treePass, &TreeWidget::filterString);
    // A row that cannot be decrypted has nothing to edit.
    connect(ui->treePass, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { ui->editPass->setEnabled(!current || entryOf(current).readable); });
    ui->treePass->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->treePass, &QWidget::customContextMenuRequested, this, &AutoFillManager::passwordContextMenu);

    ui->search->setPlaceholderText(tr("Search"));
    // Deferred to the event loop, so construction returns before the store is read; a search typed
    // meanwhile is reapplied at the end of loadPasswords.
    QTimer::singleShot(0, this, &AutoFillManager::loadPasswords);
}

AutoFillManager::~AutoFillManager()
{
    delete ui;
}

void AutoFillManager::loadPasswords()
{
    ui->showPasswords->setText(tr("Show Passwords"));
    // A reload always starts masked, matching the button text set just above.
    passwordsShown = false;
    // Rows come in the store's order; the user may sort by a column afterwards.
    ui->treePass->setSortingEnabled(false);
    ui->treePass->header()->setSortIndicator(-1, Qt::AscendingOrder);
    ui->treePass->clear();
    if (!m_passwordManager)
        return;
    const QVector<PasswordEntry> entries = m_passwordManager->allEntries();
    for (const PasswordEntry &entry : entries) {
        auto *item = new QTreeWidgetItem;
        item->setText(0, entry.host);
        if (entry.readable) {
            item->setText(1, entry.username);
            item->setText(2, QLatin1String(Mask));
        } else {
            markUnreadable(item);
        }
        // Kept on every row, readable or not, so the slots can check readable and pass the id for
        // removal without asking the store again.
        item->setData(0, EntryRole, QVariant::fromValue(entry));
        ui->treePass->addTopLevelItem(item);
    }
    // Column -1 keeps the store's order.
    ui->treePass->sortByColumn(-1, Qt::AscendingOrder);
    ui->treePass->setSortingEnabled(true);
    // A search typed before the list arrived still applies.
    if (!ui->search->text().isEmpty())
        ui->treePass->filterString(ui->search->text());
}

void AutoFillManager::removePass()
{
    QTreeWidgetItem *item = ui->treePass->currentItem();
    if (!item || !m_passwordManager)
        return;
    m_passwordManager->removeEntry(entryOf(item));
    // The store is told first; removeEntry returns nothing to check, so the row goes either way.
    ui->treePass->deleteItem(item);
}

void AutoFillManager::removeAllPass()
{
    const QMessageBox::StandardButton answer = MessageBox::warning(
        this, tr("Confirmation"), tr("Are you sure you want to delete all passwords on your computer?"),
        QMessageBox::Yes | QMessageBox::No);
    // The store is emptied only after an explicit Yes; with no manager the dialog still appears
    // but nothing changes.
    if (answer != QMessageBox::Yes || !m_passwordManager)
        return;
    m_passwordManager->removeAllEntries();
    ui->treePass->clear();
}

void AutoFillManager::editPass()
{
    QTreeWidgetItem *item = ui->treePass->currentItem();
    if (!item || !m_passwordManager)
        return;
    PasswordEntry entry = entryOf(item);
    if (!entry.readable)
        return; // nothing to edit; it can only be removed
    bool accepted = false;
    const QString text = QInputDialog::getText(this, tr("Edit password"), tr("Change password:"), QLineEdit::Normal,
                                               entry.password, &accepted);
    // Nothing to store when the user cancelled or kept the password.
    if (!accepted || text.isEmpty() || text == entry.password)
        return;
    // The stored form data holds the password as an encoded field value after '=', so swapping
    // that text keeps later fills in step with the new password. QByteArray::replace changes every
    // match in the data.
    const QByteArray oldValue = '=' + PasswordManager::urlEncodePassword(entry.password);
    const QByteArray newValue = '=' + PasswordManager::urlEncodePassword(text);
    entry.data.replace(oldValue, newValue);
    entry.password = text;
    // On failure the row keeps its old entry, so the list still shows what is stored.
    if (!m_passwordManager->updateEntry(entry))
        return;
    item->setData(0, EntryRole, QVariant::fromValue(entry));
    if (passwordsShown)
        item->setText(2, entry.password);
}

void AutoFillManager::showPasswords()
{
    QTreeWidget *tree = ui->treePass;
    if (passwordsShown) {
        // Hiding needs no confirmation; unreadable rows are skipped because their password column
        // stays empty.
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            if (entryOf(tree->topLevelItem(i)).readable)
                tree->topLevelItem(i)->setText(2, QLatin1String(Mask));
        }
        ui->showPasswords->setText(tr("Show Passwords"));
        passwordsShown = false;
        return;
    }
    // No is the default button, so pressing Enter keeps passwords hidden.
    const QMessageBox::StandardButton answer =
        MessageBox::question(this, tr("Show Passwords"), tr("Are you sure that you want to show all passwords?"),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    passwordsShown = true;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tree->topLevelItem(i);
        if (entryOf(item).readable)
            item->setText(2, entryOf(item).password);
    }
    ui->showPasswords->setText(tr("Hide Passwords"));
}

void AutoFillManager::copyPassword()
{
    QTreeWidgetItem *item = ui->treePass->currentItem();
    // Unreadable rows hold no decrypted texts, so nothing is copied from them.
    if (item && entryOf(item).readable)
        QApplication::clipboard()->setText(entryOf(item).password, QClipboard::Clipboard);
}

void AutoFillManager::copyUsername()
{
    QTreeWidgetItem *item = ui->treePass->currentItem();
    if (item && entryOf(item).readable)
        QApplication::clipboard()->setText(entryOf(item).username, QClipboard::Clipboard);
}

void AutoFillManager::markUnreadable(QTreeWidgetItem *item) const
{
    item->setText(1, tr("(unreadable)"));
    const QString why = tr("This saved login cannot be decrypted, for example because it was saved under another "
                           "passphrase. It is never filled in. Remove it, or sign in on that site again to "
                           "replace it.");
    // The disabled text brush of the widget's palette greys out all three columns, and the tooltip
    // explains the row wherever the pointer rests.
    const QBrush dimmed = palette().brush(QPalette::Disabled, QPalette::Text);
    for (int column = 0; column < 3; ++column) {
        item->setToolTip(column, why);
        item->setForeground(column, dimmed);
    }
    QFont font = item->font(1);
    font.setItalic(true);
    item->setFont(1, font);
}

void AutoFillManager::passwordContextMenu(const QPoint &pos)
{
    // WA_DeleteOnClose frees the menu once it closes, so each right click builds a fresh one. Its
    // actions work on the current item, not on the one under pos.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(tr("Copy Username"), this, &AutoFillManager::copyUsername);
    menu->addAction(tr("Copy Password"), this, &AutoFillManager::copyPassword);
    menu->addSeparator();
    menu->addAction(tr("Edit Password"), this, &AutoFillManager::editPass);
    // pos arrives in viewport coordinates, so it is mapped from the viewport, not the tree, to
    // place the menu at the pointer.
    menu->popup(ui->treePass->viewport()->mapToGlobal(pos));
}
