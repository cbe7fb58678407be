#pragma once

#include <QSortFilterProxyModel>

// Shows the rows whose name (lower-cased, trimmed) contains the search text.
// The text is matched literally: "(" or "*" are characters like any other.
class TasklistFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit TasklistFilterModel(QObject *parent = nullptr);

    // Case-insensitive: the text is lower-cased like the names.
    void setSearchText(const QString &text);
    void setSourceModel(QAbstractItemModel *model) override;
    // A flat list: the view need not ask row by row.
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    const QString &matchText(int sourceRow) const;

    bool sameRowsFor(const QString &needle) const;

    QString m_needle;
    // The lower-cased, trimmed names by source row, made once per list
    // rather than once per keystroke and row.
    mutable QVector<QString> m_matchTexts;
};
