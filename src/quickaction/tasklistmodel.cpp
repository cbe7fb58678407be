/*
 * Holds owned TasklistItem pointers in a QList and shows them as a two-column table with fixed
 * size hints. Rows are only appended, removed all at once by clear(), or relabelled in column 1 by
 * setShortcut().
 */
#include "quickaction/tasklistmodel.h"

#include <QSize>

namespace
{
constexpr int NameColumnWidth = 550;
constexpr int ShortcutColumnWidth = 50;
constexpr int RowHeight = 50;
} // namespace

TasklistModel::TasklistModel(QObject *parent) : QAbstractTableModel(parent) {}

TasklistModel::~TasklistModel()
{
    qDeleteAll(m_items);
}

int TasklistModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_items.size();
}

int TasklistModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant TasklistModel::data(const QModelIndex &index, int role) const
{
    const TasklistItem *item = itemAt(index);
    if (!item)
        return QVariant();
    if (role == Qt::DisplayRole)
        return index.column() == 1 ? item->shortcut : item->name;
    if (role == Qt::SizeHintRole)
        return QSize(index.column() == 0 ? NameColumnWidth : ShortcutColumnWidth, RowHeight);
    return QVariant();
}

TasklistItem *TasklistModel::itemAt(const QModelIndex &index) const
{
    // Indexes from another model, such as a proxy over this one, return null, so callers must
    // first map them to this model's indexes.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return m_items.value(index.row());
}

bool TasklistModel::addItem(TasklistItem *item)
{
    addItems({item});
    return true;
}

void TasklistModel::addItems(const QList<TasklistItem *> &items)
{
    if (items.isEmpty())
        return;
    // Example: with 3 rows and 2 new items, rows 3 to 4 are announced.
    beginInsertRows(QModelIndex(), m_items.size(), m_items.size() + items.size() - 1);
    m_items.append(items);
    endInsertRows();
}

void TasklistModel::clear()
{
    if (m_items.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, m_items.size() - 1);
    // Items are detached before endRemoveRows and deleted after it, so views never reach a deleted
    // item during the notification.
    const QList<TasklistItem *> items = std::exchange(m_items, {});
    endRemoveRows();
    qDeleteAll(items);
}

void TasklistModel::setShortcut(int row, const QString &label)
{
    TasklistItem *item = m_items.value(row);
    // Out-of-range rows and unchanged labels emit nothing.
    if (!item || item->shortcut == label)
        return;
    item->shortcut = label;
    const QModelIndex cell = index(row, 1);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}
