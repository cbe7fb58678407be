#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

// One row of the quick-action list: a project of the user, or a slash command.
struct TasklistItem {
    QString id;   // the project's "_id"; empty for commands
    QString name; // shown in the first column
    QString pinyin;
    QString logo;
    QString shortcut; // shown in the second column: "Enter", "Alt+N" or nothing
    QString command;  // the untranslated command ("/addtask"); empty for projects
    bool isStar = false;
    int unreadCount = 0;
};

// The rows of the quick-action list: names in column 0, their key labels in
// column 1. Owns its items.
class TasklistModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TasklistModel(QObject *parent = nullptr);
    ~TasklistModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    TasklistItem *itemAt(const QModelIndex &index) const;
    TasklistItem *itemAt(int row) const { return m_items.value(row); }
    bool addItem(TasklistItem *item);
    // Appends many rows with one insertion notice; the model takes them over.
    void addItems(const QList<TasklistItem *> &items);
    void clear();
    // Changes the key label of a row and tells the views.
    void setShortcut(int row, const QString &label);

private:
    QList<TasklistItem *> m_items;
};
