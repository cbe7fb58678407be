/*
 * Builds and drives the frameless quick-action window: a search field stacked over a
 * TasklistTreeView, surrounded by a hand-painted shadow margin. Text typed in the field filters
 * the tree, the window height follows the number of matching rows, and the tree is relabelled
 * after each filter. Arrow keys pressed in the field move the tree's current row, and dragging the
 * field moves the whole window. When the tree reports an activated item, the window emits the
 * script to run and a request for the main window, then hides itself.
 */
#include "quickaction/tasklistsidebar.h"

#include "bridge/pagescripts.h"
#include "quickaction/tasklistmodel.h"
#include "quickaction/tasklisttreeview.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QtMath>

namespace
{

// The transparent margin around the panel in which paintEvent draws one outline ring per pixel, 14
// rings in all.
constexpr int ShadowWidth = 14;
constexpr int CornerRadius = 5;
// BaseHeight covers the search field and margins; heightForRows adds RowHeight for each visible
// row up to MaxShownRows, and beyond that the height stays fixed.
constexpr int BaseHeight = 80;
constexpr int RowHeight = 50;
constexpr int MaxShownRows = 8;
constexpr int NameColumnWidth = 450;
constexpr int MinimumListHeight = 15;
// Alt+1 to Alt+9 each get a shortcut, matching the nine labelled rows of the tree.
constexpr int NumberedRows = 9;

constexpr char ContainerStyle[] = "#widget{outline: none;border:0px;background-color: transparent}";
constexpr char SearchStyle[] = "#search{\npadding:0px 0px 0px 3px;\nmargin-top:10px;\ncolor:#383838;\n"
                               "margin-bottom:0px;\nmargin-left:10px;\nmargin-right:10px;\n"
                               "border-top-left-radius:5px;\nborder-top-right-radius:5px;\n"
                               "border-top: 5px solid white;\noutline: none;\n}";
constexpr char TreeStyle[] = "#tree {\nborder-bottom: 3px solid white;\nborder-bottom-right-radius:5px;\n"
                             "border-bottom-left-radius:5px;\ncolor:#383838;\nmargin-bottom:10px;\n"
                             "margin-left:10px;\nmargin-right:10px;\npadding:0px 0px 0px 0px;\noutline: none;\n"
                             "background:white;\n}\n\n\n#tree::item{outline: none;padding:0px 0px 0px 3px;}\n"
                             "#tree::item:hover {background-color:transparent;color:#383838;}\n"
                             "#tree::item:selected {background-color:#E5E5E5;color:#383838;}\n";

QFont pointFont(int points)
{
    QFont font;
    font.setPointSize(points);
    return font;
}

} // namespace

TasklistSideBar::TasklistSideBar(TasklistManager *manager, QWidget *parent) : QWidget(parent)
{
    // The tree must exist before setupUi runs, because setupUi reparents it into the panel and
    // styles it.
    m_tree = new TasklistTreeView(manager);
    setupUi();
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);

    // Centres the window on the primary screen at its fixed initial size; a 1920x1080 screen gives
    // a top-left corner of (650, 300).
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    setGeometry((screen.width() - WindowWidth) / 2, (screen.height() - WindowHeight) / 2, WindowWidth, WindowHeight);

    m_search->setPlaceholderText(tr("Search project or typing / "));
    connect(m_search, &QLineEdit::textChanged, this, &TasklistSideBar::search);
    connect(m_tree, &TasklistTreeView::actionActivated, this, &TasklistSideBar::handleActionActivated);
    m_tree->setColumnWidth(0, NameColumnWidth);
    m_tree->setMinimumHeight(MinimumListHeight);
    m_search->setMouseTracking(true);
    // The filter lets this window see the field's keys and mouse events, for arrow navigation and
    // dragging.
    m_search->installEventFilter(this);

    for (int n = 1; n <= NumberedRows; ++n) {
        // Qt::Key_0 + n gives the digit keys 1 to 9; the shortcut works anywhere in this window,
        // and n is passed to openTask as a 1-based visible row.
        auto *shortcut = new QShortcut(QKeySequence(int(Qt::ALT) | (Qt::Key_0 + n)), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, m_tree, [this, n] { m_tree->openTask(n); });
    }
}

void TasklistSideBar::setupUi()
{
    setObjectName(QStringLiteral("TasklistSideBar"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *container = new QWidget(this);
    container->setObjectName(QStringLiteral("widget"));
    container->setStyleSheet(QLatin1String(ContainerStyle));
    outer->addWidget(container);
    auto *inner = new QVBoxLayout(container);
    inner->setContentsMargins(0, 0, 0, 0);
    // The field and the list are drawn as one rounded panel.
    inner->setSpacing(0);
    inner->setSizeConstraint(QLayout::SetNoConstraint);

    m_search = new QLineEdit(container);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setMinimumHeight(65);
    m_search->setFont(pointFont(13));
    m_search->setCursor(Qt::ArrowCursor);
    m_search->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_search->setDragEnabled(true);
    m_search->setStyleSheet(QLatin1String(SearchStyle));
    inner->addWidget(m_search);

    m_tree->setParent(container);
    m_tree->setObjectName(QStringLiteral("tree"));
    m_tree->setFont(pointFont(13));
    m_tree->setFrameShadow(QFrame::Sunken);
    m_tree->setLineWidth(1);
    m_tree->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tree->setAutoScroll(true);
    m_tree->setAutoScrollMargin(0);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setIndentation(0);
    m_tree->setRootIsDecorated(false);
    m_tree->setItemsExpandable(false);
    m_tree->setProperty("showGrid", false);
    m_tree->header()->setVisible(false);
    m_tree->header()->setDefaultSectionSize(50);
    m_tree->setUniformRowHeights(true);
    m_tree->setStyleSheet(QLatin1String(TreeStyle));
    inner->addWidget(m_tree);
}

int TasklistSideBar::heightForRows(int rows)
{
    // Example: 3 rows give 80 + 150 = 230; 12 rows are capped at 8 and give 480, the initial
    // WindowHeight; no rows leave just 80 for the field.
    return BaseHeight + RowHeight * qMin(rows, MaxShownRows);
}

int TasklistSideBar::shadowAlpha(int ring)
{
    // Fades with the square root of the distance from the panel: ring 0 gives 150, ring 1 gives
    // 100, ring 4 gives 50, and from ring 9 outward the value is zero or negative, which is
    // returned as 0.
    const int alpha = int(150 - 50 * qSqrt(ring));
    return alpha < 1 ? 0 : alpha;
}

void TasklistSideBar::activate()
{
    show();
    activateWindow();
    setFocus();
    // The tree ends up with focus, so its keyPressEvent handles arrows and Return as soon as the
    // window shows.
    m_tree->setFocus(Qt::OtherFocusReason);
}

void TasklistSideBar::search(const QString &text)
{
    m_tree->search(text);
    // The height is recomputed from the filtered row count before relabelling, so the window grows
    // or shrinks with each keystroke.
    resize(width(), heightForRows(m_tree->visibleRowCount()));
    m_tree->setSortcut();
}

void TasklistSideBar::handleActionActivated(TasklistItem *item)
{
    // A null item changes nothing, and the window stays open.
    if (!item)
        return;
    // An item with an id always produces a script; otherwise its command is turned into a script,
    // and an empty result emits nothing.
    if (!item->id.isEmpty()) {
        emit runScript(PageScripts::enterProject(item->id));
    } else {
        const QString script = PageScripts::quickActionCommand(item->command);
        if (!script.isEmpty())
            emit runScript(script);
    }
    // Whether or not a script was emitted, the main window is asked forward and this window hides.
    emit showMainWindow();
    hide();
}

bool TasklistSideBar::searchFieldKey(QKeyEvent *event)
{
    // current is -1 when the tree has no current row, so Down then selects row 0.
    const int current = m_tree->currentIndex().row();
    const int rows = m_tree->visibleRowCount();
    switch (event->key()) {
    // The labels follow at the next relabelling; the field still gets the key.
    case Qt::Key_Down:
        m_tree->setFocus(Qt::OtherFocusReason);
        // Down wraps from the last row back to row 0; with no rows, makeCurrent(0) finds no valid
        // index and does nothing.
        m_tree->makeCurrent(current + 1 < rows ? current + 1 : 0);
        return false;
    case Qt::Key_Up:
        m_tree->setFocus(Qt::OtherFocusReason);
        // Up stops at row 0 and does not wrap.
        if (current > 0)
            m_tree->makeCurrent(current - 1);
        return false;
    default:
        return false;
    }
}

bool TasklistSideBar::eventFilter(QObject *watched, QEvent *event)
{
    // Only the search field is watched here; every other object gets the default handling.
    if (watched != m_search)
        return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::KeyPress:
        return searchFieldKey(static_cast<QKeyEvent *>(event));
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            // The press position is in the field's own coordinates and is kept as the offset
            // between the cursor and the window position for the rest of the drag.
            m_dragging = true;
            m_dragOffset = mouse->pos();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A move without the left button held cancels the drag.
        if (m_dragging && (mouse->buttons() & Qt::LeftButton))
            move(mouse->globalPos() - m_dragOffset);
        else
            m_dragging = false;
        break;
    }
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        break;
    default:
        break;
    }
    // Returning false lets the field handle every event itself as well, including the mouse events
    // used for dragging.
    return false;
}

void TasklistSideBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The panel rectangle leaves a ShadowWidth margin on every side for the shadow rings.
    const QRect inner(ShadowWidth, ShadowWidth, width() - 2 * ShadowWidth, height() - 2 * ShadowWidth);
    QPainterPath path;
    path.addRoundedRect(inner, CornerRadius, CornerRadius);
    painter.fillPath(path, Qt::transparent);
    // Ring i is the panel outline grown by i pixels, so the rings get fainter outward as
    // shadowAlpha drops.
    for (int i = 0; i < ShadowWidth; ++i) {
        const QRect ring = inner.adjusted(-i, -i, i, i);
        painter.setPen(QColor(0, 0, 0, shadowAlpha(i)));
        painter.drawRoundedRect(ring, CornerRadius, CornerRadius);
    }
}
