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

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_needle;
};
