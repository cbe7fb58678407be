/*
 * Presents the task list through a filter model over the manager's model and keeps a shortcut
 * label on each of the first nine visible rows. The label text is written into the source model by
 * setSortcut, which runs after downloads, after each change of the current row here, and when
 * callers ask after a search; the current row shows Enter and the others Alt+N. Keys, hover and
 * double clicks move the current row or emit actionActivated with the row's item.
 */
#include "quickaction/tasklisttreeview.h"

#include "quickaction/tasklistfiltermodel.h"
#include "quickaction/tasklistmanager.h"
#include "quickaction/tasklistmodel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

namespace
{

constexpr int LabelledRows = 9;
constexpr char ScrollBarStyle[] =
    "QScrollBar{background:white; width: 10px;}QScrollBar::handle{background:lightgray; border:2px solid "
    "transparent; border-radius:5px;}QScrollBar::handle:hover{background:gray;}QScrollBar::sub-line{background:"
    "transparent;}QScrollBar::add-line{background:transparent;}";
constexpr char EnterLabel[] = "Enter";
constexpr char AltLabel[] = "Alt+%1";

} // namespace

TasklistTreeView::TasklistTreeView(TasklistManager *manager, QWidget *parent)
    : QTreeView(parent), m_sourceModel(manager->model()), m_filterModel(new TasklistFilterModel(this))
{
    // The view shows filter rows; every lookup of an item maps back to the source model.
    m_filterModel->setSourceModel(m_sourceModel);
    setModel(m_filterModel);
    setDragEnabled(true);
    setAcceptDrops(false);
    setMouseTracking(true);
    verticalScrollBar()->setStyleSheet(QLatin1String(ScrollBarStyle));
    // Labels are written now only if the model already holds rows; otherwise the download signal
    // triggers the first labelling.
    if (m_sourceModel->rowCount() > 0)
        setSortcut();
    connect(manager, &TasklistManager::downloadcompleted, this, &TasklistTreeView::setSortcut);
    // Rows removed by a refresh take their labels with them.
    connect(m_sourceModel, &QAbstractItemModel::modelReset, this, [this] { m_labelledRows.clear(); });
    connect(m_sourceModel, &QAbstractItemModel::rowsRemoved, this, [this] { m_labelledRows.clear(); });
}

int TasklistTreeView::visibleRowCount() const
{
    return m_filterModel->rowCount();
}

TasklistItem *TasklistTreeView::visibleItem(int row) const
{
    if (row < 0 || row >= m_filterModel->rowCount())
        return nullptr;
    // The chain runs from filter row to filter index, then source index, then item; rows out of
    // range return null before any mapping.
    return m_sourceModel->itemAt(m_filterModel->mapToSource(m_filterModel->index(row, 0)));
}

void TasklistTreeView::makeCurrent(int row)
{
    const QModelIndex index = m_filterModel->index(row, 0);
    // Row -1 or a row past the end gives an invalid index and is ignored.
    if (index.isValid())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TasklistTreeView::search(const QString &string)
{
    // Only the filter changes here; relabelling and resizing are left to the caller.
    m_filterModel->setSearchText(string);
}

void TasklistTreeView::setSortcut()
{
    // The new labels first, so that rows keeping theirs are not touched.
    QList<QPair<int, QString>> labels;
    const int visible = m_filterModel->rowCount();
    if (visible == 0) {
        // Not shown, but Alt+N stays harmless: openTask checks the visible rows.
        for (int row = 0; row < LabelledRows && row < m_sourceModel->rowCount(); ++row)
            labels.append({row, QString::fromLatin1(AltLabel).arg(row + 1)});
    } else {
        const int current = currentIndex().row();
        for (int row = 0; row < LabelledRows && row < visible; ++row) {
            const int sourceRow = m_filterModel->mapToSource(m_filterModel->index(row, 0)).row();
            // Labels are keyed by source row because they are stored in the source model. Example:
            // the filter shows source rows 4 and 7 with visible row 1 current, so source row 4
            // gets Alt+1 and source row 7 gets Enter.
            labels.append({sourceRow, row == current ? QString::fromLatin1(EnterLabel)
                                                     : QString::fromLatin1(AltLabel).arg(row + 1)});
        }
    }
    // Rows labelled before but absent from the new set are cleared; rows in both are simply
    // overwritten below.
    for (int row : qAsConst(m_labelledRows)) {
        const bool keeps =
            std::any_of(labels.cbegin(), labels.cend(), [row](const auto &label) { return label.first == row; });
        if (!keeps)
            m_sourceModel->setShortcut(row, QString());
    }
    m_labelledRows.clear();
    // m_labelledRows is rebuilt to hold exactly the rows just labelled.
    for (const auto &[row, label] : qAsConst(labels)) {
        m_sourceModel->setShortcut(row, label);
        m_labelledRows << row;
    }
}

void TasklistTreeView::openTask(int index)
{
    // index 1 runs visible row 0, matching the Alt+1 label; 0, or a number past the visible rows,
    // does nothing.
    if (index >= 1 && index <= m_filterModel->rowCount())
        emit actionActivated(visibleItem(index - 1));
}

void TasklistTreeView::activateCurrent()
{
    // With no current row the row is -1, for which visibleItem returns null and nothing is
    // emitted.
    if (TasklistItem *item = visibleItem(currentIndex().row()))
        emit actionActivated(item);
}

void TasklistTreeView::keyPressEvent(QKeyEvent *event)
{
    const int current = currentIndex().row();
    switch (event->key()) {
    case Qt::Key_Up:
        // Unlike Down in the search field, these keys stop at the first and last row; relabelling
        // follows so that Enter moves with the current row.
        if (current > 0)
            makeCurrent(current - 1);
        setSortcut();
        return;
    case Qt::Key_Down:
        if (current + 1 < m_filterModel->rowCount())
            makeCurrent(current + 1);
        setSortcut();
        return;
    case Qt::Key_Return:
        activateCurrent();
        return;
    default:
        QTreeView::keyPressEvent(event);
    }
}

void TasklistTreeView::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    // Hovering makes the row current, and relabelling runs only when the hovered row changes, not
    // on every mouse move.
    if (index.isValid() && index.row() != currentIndex().row()) {
        makeCurrent(index.row());
        setSortcut();
    }
    QTreeView::mouseMoveEvent(event);
}

void TasklistTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    // A left double click on a row runs it; other buttons, and clicks on empty space, keep the
    // default behaviour.
    if (event->button() == Qt::LeftButton && index.isValid()) {
        emit actionActivated(visibleItem(index.row()));
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}
