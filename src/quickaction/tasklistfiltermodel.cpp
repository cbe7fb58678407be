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
    m_needle = needle;
    invalidateFilter();
}

bool TasklistFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_needle.isEmpty())
        return true;
    const QString name = sourceModel()->index(sourceRow, 0, sourceParent).data().toString();
    return name.toLower().trimmed().contains(m_needle);
}
