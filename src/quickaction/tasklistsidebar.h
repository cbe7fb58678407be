#pragma once

#include <QPoint>
#include <QWidget>

class QLineEdit;
class TasklistItem;
class TasklistManager;
class TasklistTreeView;

// The quick-action window: a frameless search field over the list of
// projects and slash commands. Choosing a row asks for a script in the main
// window's page and for the main window to come forward.
class TasklistSideBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int WindowWidth = 620;
    static constexpr int WindowHeight = 480;

    explicit TasklistSideBar(TasklistManager *manager, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    TasklistTreeView *tree() const { return m_tree; }
    // The window's height for this many visible rows.
    static int heightForRows(int rows);
    // The outline alpha of shadow ring i (0 = innermost).
    static int shadowAlpha(int ring);

    void activate();

public slots:
    void search(const QString &text);
    void handleActionActivated(TasklistItem *item);

signals:
    // The script to run in the main window's page.
    void runScript(const QString &script);
    // The main window must come forward, maximized.
    void showMainWindow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setupUi();
    bool searchFieldKey(QKeyEvent *event);

    QLineEdit *m_search = nullptr;
    TasklistTreeView *m_tree = nullptr;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
