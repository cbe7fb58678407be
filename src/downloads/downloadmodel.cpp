/*
 * Keeps the list's rows as entries that hold either a live DownloadWidget, for a download of this
 * run, or a StoredDownload record whose widget is set later through setWidget. The view shows each
 * row through its index widget, so data gives only a tooltip.
 */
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
    // Rows go back to front, each in its own begin/end pair, so indices still to remove never
    // shift; a count of 0 removes nothing and returns true.
    for (int i = row + count - 1; i >= row; --i) {
        beginRemoveRows(QModelIndex(), i, i);
        const Row removed = m_rows.takeAt(i);
        if (removed.widget)
            removed.widget->deleteLater();
        endRemoveRows();
    }
    return true;
}

void DownloadModel::prepend(DownloadWidget *widget)
{
    beginInsertRows(QModelIndex(), 0, 0);
    m_rows.prepend(Row{widget, StoredDownload()});
    endInsertRows();
}

void DownloadModel::prependStored(const QList<StoredDownload> &rows)
{
    if (rows.isEmpty())
        return;
    beginInsertRows(QModelIndex(), 0, rows.size() - 1);
    QList<Row> added;
    added.reserve(rows.size() + m_rows.size());
    // Reversed: read order A, B, C gives rows C, B, A above the existing ones.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        added.append(Row{nullptr, *it});
    m_rows = added + m_rows;
    endInsertRows();
}

DownloadWidget *DownloadModel::widgetAt(int row) const
{
    // The QPointer reads null once its widget is destroyed, so such a row counts as having no
    // widget.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).widget.data() : nullptr;
}

void DownloadModel::setWidget(int row, DownloadWidget *widget)
{
    if (row >= 0 && row < m_rows.size())
        m_rows[row].widget = widget;
}

StoredDownload DownloadModel::storedAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).stored : StoredDownload();
}

int DownloadModel::rowOf(const DownloadWidget *widget) const
{
    if (!widget)
        return -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).widget == widget)
            return i;
    }
    return -1;
}
