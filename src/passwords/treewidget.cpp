/*
 * Keeps a cached list of leaf rows, which filterString shows or hides by a case-insensitive match
 * on column 0. m_refreshNeeded starts true and is set again on every itemChanged. While it is set,
 * the next allItems call rebuilds the cache from the tree. Between rebuilds, addTopLevelItem,
 * deleteItem and clear keep the list in step by hand.
 */
#include "passwords/treewidget.h"

#include <QMouseEvent>

TreeWidget::TreeWidget(QWidget *parent) : QTreeWidget(parent)
{
    connect(this, &QTreeWidget::itemChanged, this, &TreeWidget::sheduleRefresh);
}

void TreeWidget::addTopLevelItem(QTreeWidgetItem *item)
{
    m_allTreeItems.append(item);
    QTreeWidget::addTopLevelItem(item);
}

QList<QTreeWidgetItem *> TreeWidget::allItems()
{
    // The rebuild walks from the invisible root and keeps only childless rows. A top-level row
    // that has children is reached through its children and is not listed itself.
    if (m_refreshNeeded) {
        m_allTreeItems.clear();
        collectLeaves(invisibleRootItem());
        m_refreshNeeded = false;
    }
    return m_allTreeItems;
}

void TreeWidget::deleteItem(QTreeWidgetItem *item)
{
    m_allTreeItems.removeAll(item);
    delete item;
}

void TreeWidget::collectLeaves(QTreeWidgetItem *parent)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem *child = parent->child(i);
        if (child->childCount() == 0)
            m_allTreeItems.append(child);
        else
            collectLeaves(child);
    }
}

void TreeWidget::filterString(const QString &string)
{
    const QList<QTreeWidgetItem *> items = allItems();
    QList<QTreeWidgetItem *> parents;
    // A non-empty filter always opens the parents of matches. An empty one lets them follow the
    // default show mode.
    const bool expand = !string.isEmpty() || m_showMode == ItemsExpanded;
    for (QTreeWidgetItem *item : items) {
        const bool shown = string.isEmpty() || item->text(0).contains(string, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (shown && item->parent() && !parents.contains(item->parent()))
            parents.append(item->parent());
    }
    // Each match's whole ancestor chain is unhidden up to the top, since a hidden parent would
    // hide the matching leaf as well.
    for (QTreeWidgetItem *parent : qAsConst(parents)) {
        for (QTreeWidgetItem *p = parent; p; p = p->parent()) {
            p->setHidden(false);
            p->setExpanded(expand);
        }
    }
}

void TreeWidget::clear()
{
    QTreeWidget::clear();
    m_allTreeItems.clear();
}

void TreeWidget::sheduleRefresh()
{
    m_refreshNeeded = true;
}

void TreeWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->modifiers() == Qt::ControlModifier)
        emit itemControlClicked(itemAt(event->pos()));
    if (event->button() == Qt::MiddleButton)
        emit itemMiddleButtonClicked(itemAt(event->pos()));
    QTreeWidget::mousePressEvent(event);
}
