/*
 * Drives the AutoFillManager widget over a PasswordManager whose SQLite database lives in a
 * temporary directory, finding the widget's controls by object name. init refills the store with
 * three entries and builds a fresh widget for each slot, and cleanup destroys it, so no slot
 * inherits rows, filter text or the shown/hidden state. Message boxes are answered from
 * MessageBox's queue and recorded as "title|text" strings. Input dialogs are answered by
 * answerInputDialog from inside the dialog's own event loop.
 */
#include "app/messagebox.h"
#include "passwords/autofillmanager.h"
#include "passwords/passwordmanager.h"
#include "passwords/textcipher.h"
#include "passwords/treewidget.h"
#include "testenvironment.h"

#include <QClipboard>
#include <QInputDialog>
#include <QMenu>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

namespace
{

PasswordEntry entry(const QString &host, const QString &user, const QString &password, const QByteArray &data)
{
    // The id is left at its default here; entries read back after addEntry carry a valid one, as
    // listsEntriesMasked checks.
    PasswordEntry e;
    e.host = host;
    e.username = user;
    e.password = password;
    e.data = data;
    return e;
}

// Answers the next input dialog with this text (or cancels it) once it shows.
void answerInputDialog(const QString &text, bool accept)
{
    // Runs from the event loop, which is inside the modal dialog once it is open. If no input
    // dialog is active yet, it posts itself again and checks on the next pass.
    QTimer::singleShot(0, [text, accept] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            answerInputDialog(text, accept);
            return;
        }
        dialog->setTextValue(text);
        accept ? dialog->accept() : dialog->reject();
    });
}

} // namespace

// The saved-passwords list: masking, the show question, filter, copy, edit, remove.
class TestAutoFillManager : public QObject
{
    Q_OBJECT

private:
    // The database file lives here for the whole run; QTemporaryDir deletes it when the test
    // object is destroyed.
    QTemporaryDir m_dir;
    PasswordManager *m_manager = nullptr;
    // Replaced in init and in unreadableRowIsListedAndRemovable, and reset in cleanup, so each
    // slot sees its own widget.
    std::unique_ptr<AutoFillManager> m_widget;

    TreeWidget *tree() const { return m_widget->findChild<TreeWidget *>(QStringLiteral("treePass")); }
    QPushButton *button(const char *name) const { return m_widget->findChild<QPushButton *>(QLatin1String(name)); }
    QLineEdit *search() const { return m_widget->findChild<QLineEdit *>(QStringLiteral("search")); }
    // Returns the first top-level row whose column 1, the user name, matches, or null if none
    // does.
    QTreeWidgetItem *row(const QString &user) const
    {
        for (int i = 0; i < tree()->topLevelItemCount(); ++i) {
            if (tree()->topLevelItem(i)->text(1) == user)
                return tree()->topLevelItem(i);
        }
        return nullptr;
    }
    // With visibleOnly set, rows hidden by the search filter are skipped, which is how the
    // filter's effect is read.
    QStringList column(int index, bool visibleOnly = false) const
    {
        QStringList texts;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i) {
            if (!visibleOnly || !tree()->topLevelItem(i)->isHidden())
                texts << tree()->topLevelItem(i)->text(index);
        }
        return texts;
    }

private slots:
    void initTestCase()
    {
        // The default connection is the only one, so PasswordManager and the raw QSqlQuery inserts
        // both use this file.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(m_dir.filePath(QStringLiteral("kestrelhub")));
        QVERIFY(db.open());
        m_manager = new PasswordManager(this);
    }

    void init()
    {
        m_manager->removeAllEntries();
        m_manager->addEntry(entry("git.example.com", "alice", "pa ss~1", "user=alice&pass=pa%20ss~1"));
        // The capitals in this host are kept as stored, which lets the filter rows show
        // case-insensitive matching.
        m_manager->addEntry(entry("MAIL.example.org:8443", "bob", "b0b", "login=bob&pw=b0b"));
        m_manager->addEntry(entry("wiki.example.net", "carol", "c'rol", "u=carol&p=c'rol"));
        // Clears records from earlier slots, so shownBoxes counts only this slot's boxes.
        MessageBox::clearShownBoxes();
        m_widget = std::make_unique<AutoFillManager>(m_manager);
        m_widget->show();
        // Polled, because the rows may appear only after the widget is shown.
        QTRY_COMPARE(tree()->topLevelItemCount(), 3);
    }

    void cleanup() { m_widget.reset(); }

    void listsEntriesMasked()
    {
        QCOMPARE(m_widget->objectName(), QStringLiteral("AutoFillManager"));
        // The store's order, passwords masked, the whole entry on the row.
        QCOMPARE(column(0), (QStringList{"git.example.com", "MAIL.example.org:8443", "wiki.example.net"}));
        QCOMPARE(column(1), (QStringList{"alice", "bob", "carol"}));
        QVERIFY(column(2) == (QStringList{"*****", "*****", "*****"}));
        const auto stored = row("bob")->data(0, AutoFillManager::EntryRole).value<PasswordEntry>();
        QVERIFY(stored.password == QLatin1String("b0b"));
        QVERIFY(stored.id.isValid());
        QCOMPARE(button("showPasswords")->text(), QStringLiteral("Show Passwords"));
        QCOMPARE(search()->placeholderText(), QStringLiteral("Search"));
    }

    void showPasswordsAsksFirst()
    {
        // The answer is queued before the click because the question is modal and blocks until it
        // is answered.
        MessageBox::queueAnswer(QMessageBox::No);
        button("showPasswords")->click();
        QCOMPARE(MessageBox::shownBoxes(),
                 QStringList{"Show Passwords|Are you sure that you want to show all passwords?"});
        // Answering No leaves the passwords masked and the button text unchanged.
        QVERIFY(column(2) == (QStringList{"*****", "*****", "*****"}));
        QCOMPARE(button("showPasswords")->text(), QStringLiteral("Show Passwords"));

        // The next click asks again; Yes shows them.
        MessageBox::queueAnswer(QMessageBox::Yes);
        button("showPasswords")->click();
        // A second question was recorded, so the earlier No was not remembered.
        QCOMPARE(MessageBox::shownBoxes().size(), 2);
        QVERIFY(column(2) == (QStringList{"pa ss~1", "b0b", "c'rol"}));
        QCOMPARE(button("showPasswords")->text(), QStringLiteral("Hide Passwords"));

        // Hiding asks nothing.
        button("showPasswords")->click();
        QCOMPARE(MessageBox::shownBoxes().size(), 2);
        QVERIFY(column(2) == (QStringList{"*****", "*****", "*****"}));
        QCOMPARE(button("showPasswords")->text(), QStringLiteral("Show Passwords"));
    }

    void filterByServer_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        // Matching is case-insensitive and looks only at the server column; the ":8443" row shows
        // the port is part of that text.
        QTest::newRow("capitals") << "GIT.EX" << QStringList{"git.example.com"};
        QTest::newRow("lower case") << "mail" << QStringList{"MAIL.example.org:8443"};
        QTest::newRow("port") << ":8443" << QStringList{"MAIL.example.org:8443"};
        QTest::newRow("user name is not searched") << "alice" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{"git.example.com", "MAIL.example.org:8443", "wiki.example.net"};
    }

    void filterByServer()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        search()->setText(text);
        QCOMPARE(column(0, true), shown);
    }

    void copyUsernameAndPassword()
    {
        QClipboard *clipboard = QApplication::clipboard();
        clipboard->setText(QStringLiteral("before"));
        QMetaObject::invokeMethod(m_widget.get(), "copyUsername");
        // With no current row, copying leaves the clipboard untouched.
        QCOMPARE(clipboard->text(), QStringLiteral("before")); // no current row
        tree()->setCurrentItem(row("carol"));
        QMetaObject::invokeMethod(m_widget.get(), "copyUsername");
        QCOMPARE(clipboard->text(), QStringLiteral("carol"));
        QMetaObject::invokeMethod(m_widget.get(), "copyPassword");
        QVERIFY(clipboard->text() == QLatin1String("c'rol"));
    }

    void contextMenuOffersCopyAndEdit()
    {
        tree()->setCurrentItem(row("bob"));
        const QRect rect = tree()->visualItemRect(row("bob"));
        // The signal is emitted directly at the row's centre instead of simulating a right click.
        emit tree()->customContextMenuRequested(rect.center());
        QMenu *menu = nullptr;
        // The menu is looked up as a child of the widget and polled until it is visible.
        QTRY_VERIFY((menu = m_widget->findChild<QMenu *>()) && menu->isVisible());
        QStringList texts;
        for (QAction *action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        // Separators are recorded as "-" so their position in the menu is checked too.
        QCOMPARE(texts, (QStringList{"Copy Username", "Copy Password", "-", "Edit Password"}));
        // The first action copies the user name of the current row, bob.
        menu->actions().first()->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("bob"));
        menu->close();
    }

    void controlAndMiddleClicksNameTheRow()
    {
        QList<QTreeWidgetItem *> control;
        QList<QTreeWidgetItem *> middle;
        connect(tree(), &TreeWidget::itemControlClicked, this, [&](QTreeWidgetItem *item) { control << item; });
        connect(tree(), &TreeWidget::itemMiddleButtonClicked, this, [&](QTreeWidgetItem *item) { middle << item; });
        const QPoint bob = tree()->visualItemRect(row("bob")).center();
        // A plain left click emits neither signal.
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, bob);
        // Control together with Shift does not count; only Control alone names the row.
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, bob);
        QVERIFY(control.isEmpty() && middle.isEmpty());
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::ControlModifier, bob);
        QCOMPARE(control, QList<QTreeWidgetItem *>{row("bob")});
        const QPoint carol = tree()->visualItemRect(row("carol")).center();
        QTest::mouseClick(tree()->viewport(), Qt::MiddleButton, Qt::NoModifier, carol);
        QCOMPARE(middle, QList<QTreeWidgetItem *>{row("carol")});
    }

    void editPassword_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("data");
        // "b0b" is found in "pw=b0b" and replaced by the new password in form-value encoding, so
        // its space becomes "+".
        QTest::newRow("changed") << "bob"
                                 << "n3w pass" << true << "n3w pass" << QByteArray("login=bob&pw=n3w+pass");
        // The old value is looked for in its form-value encoding, which the
        // page's own encoding of " " and "~" does not match: the data stays.
        QTest::newRow("old value encoded differently")
            << "alice"
            << "other" << true << "other" << QByteArray("user=alice&pass=pa%20ss~1");
        // A cancelled dialog changes neither the row nor the store.
        QTest::newRow("cancelled") << "bob"
                                   << "ignored" << false << "b0b" << QByteArray("login=bob&pw=b0b");
        // An empty new password, even when accepted, leaves the entry as it was.
        QTest::newRow("empty") << "bob"
                               << "" << true << "b0b" << QByteArray("login=bob&pw=b0b");
    }

    void editPassword()
    {
        QFETCH(QString, user);
        QFETCH(QString, newPassword);
        QFETCH(bool, accept);
        QFETCH(QString, password);
        QFETCH(QByteArray, data);
        MessageBox::queueAnswer(QMessageBox::Yes);
        // Passwords are shown first, so column 2 can be compared against the plain password.
        button("showPasswords")->click();
        tree()->setCurrentItem(row(user));
        // The answer is queued before the click, because the click blocks inside the dialog until
        // it is answered.
        answerInputDialog(newPassword, accept);
        button("editPass")->click();

        const auto onRow = row(user)->data(0, AutoFillManager::EntryRole).value<PasswordEntry>();
        QVERIFY(onRow.password == password);
        QVERIFY(row(user)->text(2) == password);
        QVERIFY(onRow.data == data);
        bool found = false;
        // The stored copy must match the row, not just the widget's own data.
        for (const PasswordEntry &stored : m_manager->allEntries()) {
            if (stored.username != user)
                continue;
            found = true;
            QVERIFY(stored.password == password);
            QVERIFY(stored.data == data);
        }
        QVERIFY(found);
    }

    // A row that cannot be decrypted is shown for what it is and can be
    // removed by itself; nothing else is done with it.
    void unreadableRowIsListedAndRemovable()
    {
        // The value is encrypted under a different passphrase, so the manager cannot decrypt it
        // and the row becomes unreadable.
        const QString garbage = TextCipher(QStringLiteral("an older passphrase")).encrypt(QStringLiteral("dave"));
        QSqlQuery insert;
        insert.prepare(QStringLiteral("INSERT INTO autofill_encrypted (server, username_encrypted, "
                                      "password_encrypted, data_encrypted, last_used) VALUES (?,?,?,?,1)"));
        // Binds the plain server followed by the same ciphertext for user name, password and data.
        for (int i = 0; i < 4; ++i)
            insert.addBindValue(i == 0 ? QStringLiteral("old.example.com") : garbage);
        QVERIFY(insert.exec());
        m_widget = std::make_unique<AutoFillManager>(m_manager);
        m_widget->show();
        QTRY_COMPARE(tree()->topLevelItemCount(), 4);
        QCOMPARE(column(0).last(), QStringLiteral("old.example.com"));
        // The unreadable row comes last and shows "(unreadable)" in place of a user name.
        QCOMPARE(column(1), (QStringList{"alice", "bob", "carol", "(unreadable)"}));
        QTreeWidgetItem *unreadable = tree()->topLevelItem(3);
        QVERIFY(!unreadable->toolTip(1).isEmpty());

        MessageBox::queueAnswer(QMessageBox::Yes);
        button("showPasswords")->click();
        // When passwords are shown, the unreadable row's password cell stays empty.
        QVERIFY(column(2) == (QStringList{"pa ss~1", "b0b", "c'rol", ""}));

        QVERIFY(button("editPass")->isEnabled());
        tree()->setCurrentItem(unreadable);
        // Edit is enabled for readable rows but turns off once the unreadable row is current.
        QVERIFY(!button("editPass")->isEnabled());
        QClipboard *clipboard = QApplication::clipboard();
        clipboard->setText(QStringLiteral("before"));
        QMetaObject::invokeMethod(m_widget.get(), "copyUsername");
        QMetaObject::invokeMethod(m_widget.get(), "copyPassword");
        // Neither copy action puts anything on the clipboard from the unreadable row.
        QCOMPARE(clipboard->text(), QStringLiteral("before"));
        // Were an edit dialog to open, this closes it from inside its loop.
        auto asked = std::make_shared<bool>(false);
        QTimer::singleShot(0, [asked] {
            if (QWidget *dialog = QApplication::activeModalWidget()) {
                *asked = true;
                dialog->close();
            }
        });
        QMetaObject::invokeMethod(m_widget.get(), "editPass");
        // editPass opened no dialog for the unreadable row.
        QVERIFY(!*asked);

        // Removing the current unreadable row deletes it alone; the three readable entries remain.
        button("removePass")->click();
        QCOMPARE(column(1), (QStringList{"alice", "bob", "carol"}));
        QVERIFY(button("editPass")->isEnabled());
        QCOMPARE(m_manager->allEntries().size(), 3);
        for (const PasswordEntry &e : m_manager->allEntries())
            QVERIFY(e.readable);
    }

    void removeOneAndAll()
    {
        // Remove with no current row does nothing.
        button("removePass")->click(); // no current row: nothing
        QCOMPARE(m_manager->allEntries().size(), 3);
        tree()->setCurrentItem(row("bob"));
        button("removePass")->click();
        QCOMPARE(column(1), (QStringList{"alice", "carol"}));
        QCOMPARE(m_manager->allEntries().size(), 2);
        // The removed row is gone from the filter too.
        search()->setText(QStringLiteral("example"));
        QCOMPARE(column(0, true), (QStringList{"git.example.com", "wiki.example.net"}));

        // Refusing the confirmation keeps all remaining entries.
        MessageBox::queueAnswer(QMessageBox::No);
        button("removeAllPass")->click();
        QCOMPARE(m_manager->allEntries().size(), 2);
        MessageBox::queueAnswer(QMessageBox::Yes);
        button("removeAllPass")->click();
        QCOMPARE(MessageBox::shownBoxes().last(),
                 QStringLiteral("Confirmation|Are you sure you want to delete all passwords on your computer?"));
        QVERIFY(m_manager->allEntries().isEmpty());
        // Confirming empties both the store and the tree.
        QCOMPARE(tree()->topLevelItemCount(), 0);
    }
};

KH_TEST_MAIN(TestAutoFillManager)
#include "tst_autofillmanager.moc"
