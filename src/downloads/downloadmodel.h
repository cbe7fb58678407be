#pragma once

#include "downloads/downloaditemstore.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

class DownloadWidget;

// The rows of the download list, newest first. A row of a download of this
// run is its DownloadWidget, which the view shows as the row's index widget.
// A row rebuilt from the stored records starts as just that record; its
// widget is made when the row first comes into view, so a long list costs
// little until it is scrolled through.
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
    // Stored rows in the order read; the last one ends up on top.
    void prependStored(const QList<StoredDownload> &rows);

    // Null for a stored row whose widget has not been made yet.
    DownloadWidget *widgetAt(int row) const;
    void setWidget(int row, DownloadWidget *widget);
    // The record a stored row was made from; empty for a row of this run.
    StoredDownload storedAt(int row) const;
    int rowOf(const DownloadWidget *widget) const;

private:
    struct Row {
        QPointer<DownloadWidget> widget;
        StoredDownload stored;
    };
    QList<Row> m_rows;
};
