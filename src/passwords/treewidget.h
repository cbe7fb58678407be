#pragma once

#include <QList>
#include <QTreeWidget>

// A tree that filters its leaf rows by the text of their first column.
class TreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    enum ItemShowMode { ItemsCollapsed = 0, ItemsExpanded = 1 };

    explicit TreeWidget(QWidget *parent = nullptr);

    ItemShowMode defaultItemShowMode() const { return m_showMode; }
    void setDefaultItemShowMode(ItemShowMode mode) { m_showMode = mode; }

    // Adds a top-level row and keeps it in the filtered set.
    void addTopLevelItem(QTreeWidgetItem *item);
    QList<QTreeWidgetItem *> allItems();
    // Deletes a row and forgets it, so a later filter never touches it.
    void deleteItem(QTreeWidgetItem *item);

signals:
    void itemControlClicked(QTreeWidgetItem *item);
    void itemMiddleButtonClicked(QTreeWidgetItem *item);

public slots:
    void filterString(const QString &string);
    void clear();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private slots:
    void sheduleRefresh();

private:
    void collectLeaves(QTreeWidgetItem *parent);

    bool m_refreshNeeded = true;
    QList<QTreeWidgetItem *> m_allTreeItems;
    ItemShowMode m_showMode = ItemsCollapsed;
};
