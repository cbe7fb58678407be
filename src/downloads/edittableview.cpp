/*
 * Removes rows through the model: Delete or Backspace removes the current row, and removeAll
 * empties everything under the root index.
 */
#include "downloads/edittableview.h"

#include <QKeyEvent>

EditTableView::EditTableView(QWidget *parent) : QTableView(parent) {}

void EditTableView::keyPressEvent(QKeyEvent *event)
{
    const bool removal = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    if (removal && model() && selectionModel()) {
        removeOne();
        return;
    }
    QTableView::keyPressEvent(event);
}

void EditTableView::removeOne()
{
    if (!model() || !selectionModel())
        return;
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const int row = current.row();
    model()->removeRow(row, rootIndex());
    // The selection moves to the row that took the removed row's place. If the last row went, it
    // moves to the row above: removing row 3 of 4 leaves index 3 invalid, so row 2 becomes
    // current.
    QModelIndex next = model()->index(row, 0, rootIndex());
    if (!next.isValid())
        next = model()->index(row - 1, 0, rootIndex());
    selectionModel()->setCurrentIndex(next, QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows);
}

void EditTableView::removeAll()
{
    if (model())
        model()->removeRows(0, model()->rowCount(rootIndex()), rootIndex());
}
