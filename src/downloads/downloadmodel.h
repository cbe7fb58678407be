#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

class DownloadWidget;

// The rows of the download list, newest first. Each row is a DownloadWidget
// that the view shows as the index widget of its row.
class DownloadModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit DownloadModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Removed rows' widgets are deleted later, and with them their downloads.
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    // A new row always goes on top.
    void prepend(DownloadWidget *widget);
    DownloadWidget *widgetAt(int row) const;
    int rowOf(const DownloadWidget *widget) const;

private:
    QList<QPointer<DownloadWidget>> m_rows;
};
