#include "quickaction/tasklistfiltermodel.h"

TasklistFilterModel::TasklistFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    // Only the names decide; relabelling the key column must not re-filter.
    setFilterKeyColumn(0);
}

void TasklistFilterModel::setSearchText(const QString &text)
{
    const QString needle = text.toLower();
    if (needle == m_needle)
        return;
    // A keystroke that keeps the same rows (the usual case while typing a
    // name) changes nothing the view shows.
    if (sameRowsFor(needle)) {
        m_needle = needle;
        return;
    }
    m_needle = needle;
    // One layout change for the whole list: filtering row by row would tell
    // the view about every gap between matches separately, which is slow on
    // long lists.
    invalidate();
}

void TasklistFilterModel::setSourceModel(QAbstractItemModel *model)
{
    if (sourceModel())
        disconnect(sourceModel(), nullptr, this, nullptr);
    m_matchTexts.clear();
    if (model) {
        // Made when the list changes, so the first keystroke does not pay for it.
        const auto forget = [this] {
            m_matchTexts.clear();
            if (sourceModel()->rowCount() > 0)
                matchText(0);
        };
        connect(model, &QAbstractItemModel::rowsInserted, this, forget);
        connect(model, &QAbstractItemModel::rowsRemoved, this, forget);
        connect(model, &QAbstractItemModel::rowsMoved, this, forget);
        connect(model, &QAbstractItemModel::modelReset, this, forget);
        connect(model, &QAbstractItemModel::layoutChanged, this, forget);
        connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &topLeft) {
            if (topLeft.column() == 0)
                m_matchTexts.clear(); // rebuilt at the next filtering
        });
    }
    QSortFilterProxyModel::setSourceModel(model);
}

const QString &TasklistFilterModel::matchText(int sourceRow) const
{
    if (m_matchTexts.isEmpty()) {
        const int rows = sourceModel()->rowCount();
        m_matchTexts.reserve(rows);
        for (int row = 0; row < rows; ++row)
            m_matchTexts.append(sourceModel()->index(row, 0).data().toString().toLower().trimmed());
    }
    return m_matchTexts.at(sourceRow);
}

bool TasklistFilterModel::sameRowsFor(const QString &needle) const
{
    QAbstractItemModel *source = sourceModel();
    if (!source)
        return true;
    const int rows = source->rowCount();
    int shown = 0;
    for (int row = 0; row < rows; ++row) {
        const bool before = m_needle.isEmpty() || matchText(row).contains(m_needle);
        const bool after = needle.isEmpty() || matchText(row).contains(needle);
        if (before != after)
            return false;
        shown += after;
    }
    return shown == rowCount();
}

bool TasklistFilterModel::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && rowCount() > 0;
}

bool TasklistFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_needle.isEmpty() || sourceParent.isValid())
        return true;
    return matchText(sourceRow).contains(m_needle);
}
