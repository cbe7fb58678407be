#pragma once

#include <QTreeView>

class TasklistFilterModel;
class TasklistItem;
class TasklistManager;
class TasklistModel;

// The list of the quick-action window: the filtered projects and commands,
// with the key that runs each of the first nine rows in the second column.
class TasklistTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit TasklistTreeView(TasklistManager *manager, QWidget *parent = nullptr);

    TasklistModel *tasklistModel() const { return m_sourceModel; }
    TasklistFilterModel *filterModel() const { return m_filterModel; }
    int visibleRowCount() const;
    // The item of a visible row, or null.
    TasklistItem *visibleItem(int row) const;
    // Makes a visible row current, selecting the whole row alone.
    void makeCurrent(int row);

public slots:
    void search(const QString &string);
    void setSortcut();
    // Runs the index-th visible row (1-based), if there is one.
    void openTask(int index);
    // Runs the current row, if there is one.
    void activateCurrent();

signals:
    void actionActivated(TasklistItem *item);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    TasklistModel *m_sourceModel;
    TasklistFilterModel *m_filterModel;
    // The rows that carry a label now, so relabelling need not visit them all.
    QList<int> m_labelledRows;
};
