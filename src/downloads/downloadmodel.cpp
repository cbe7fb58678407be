#include "downloads/downloadmodel.h"

#include "downloads/downloadwidget.h"

DownloadModel::DownloadModel(QObject *parent) : QAbstractListModel(parent) {}

int DownloadModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant DownloadModel::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && index.row() < m_rows.size() && role == Qt::ToolTipRole)
        return tr("Double click to open this file");
    return QVariant();
}

bool DownloadModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count < 0 || row + count > m_rows.size())
        return false;
    for (int i = row + count - 1; i >= row; --i) {
        beginRemoveRows(QModelIndex(), i, i);
        const QPointer<DownloadWidget> widget = m_rows.takeAt(i);
        if (widget)
            widget->deleteLater();
        endRemoveRows();
    }
    return true;
}

void DownloadModel::prepend(DownloadWidget *widget)
{
    beginInsertRows(QModelIndex(), 0, 0);
    m_rows.prepend(widget);
    endInsertRows();
}

DownloadWidget *DownloadModel::widgetAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).data() : nullptr;
}

int DownloadModel::rowOf(const DownloadWidget *widget) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i) == widget)
            return i;
    }
    return -1;
}
