/*
 * Runs find-in-page for one web view from a bar that floats over that view and is its child.
 * Typing, Enter, the arrow keys and the buttons all go through find(), which asks the page. The
 * page answers later through findTextFinished into showResult, which fills the count label from
 * the text last searched. close() hides the bar and clears both that text and the page's
 * highlight. The bar moves itself whenever the view is resized.
 */
#include "shell/findbar.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

constexpr char BarObjectName[] = "findbar";
constexpr char BarStyle[] = "#findbar { background-color: #ffffff; border: 1px solid #d0d0d0; border-radius: 3px; }";
constexpr int Margin = 8;

} // namespace

FindBar::FindBar(QWebEngineView *view) : QWidget(view), m_view(view)
{
    setObjectName(QLatin1String(BarObjectName));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QLatin1String(BarStyle));
    setAutoFillBackground(true);

    m_edit = new QLineEdit(this);
    m_edit->setPlaceholderText(tr("Find in page"));
    m_edit->setClearButtonEnabled(true);
    m_edit->setMinimumWidth(200);
    m_edit->installEventFilter(this);
    m_count = new QLabel(this);
    // Sized for three digits on both sides, so the bar does not jump as "3 of 12" grows to "120 of
    // 345".
    m_count->setMinimumWidth(m_count->fontMetrics().horizontalAdvance(QStringLiteral("000 of 000")));
    m_count->setAlignment(Qt::AlignCenter);

    // The buttons take no focus, so clicking one keeps the caret in the search field.
    const auto button = [this](QStyle::StandardPixmap icon, const QString &tip) {
        auto *result = new QToolButton(this);
        result->setIcon(style()->standardIcon(icon));
        result->setToolTip(tip);
        result->setAutoRaise(true);
        result->setFocusPolicy(Qt::NoFocus);
        return result;
    };
    m_previous = button(QStyle::SP_ArrowUp, tr("Previous match"));
    m_next = button(QStyle::SP_ArrowDown, tr("Next match"));
    m_close = button(QStyle::SP_TitleBarCloseButton, tr("Close"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(m_edit);
    layout->addWidget(m_count);
    layout->addWidget(m_previous);
    layout->addWidget(m_next);
    layout->addWidget(m_close);

    connect(m_edit, &QLineEdit::textChanged, this, &FindBar::searchTextChanged);
    connect(m_previous, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(m_next, &QToolButton::clicked, this, &FindBar::findNext);
    connect(m_close, &QToolButton::clicked, this, &FindBar::close);
    // Every answer of the page arrives here, also for searches the page
    // repeats by itself while its text changes.
    connect(view->page(), &QWebEnginePage::findTextFinished, this, &FindBar::showResult);
    // A new page in the same view has none of the old matches.
    connect(view, &QWebEngineView::loadStarted, this, [this] {
        // Without this check every load would run close(), clearing the search and pulling focus
        // into the view even while the bar is hidden.
        if (isVisible())
            close();
    });

    // Lets place() follow the view's resizes.
    view->installEventFilter(this);
    hide();
}

FindBar *FindBar::of(QWebEngineView *view)
{
    // The constructor makes the bar a child of the view, so after the first call this lookup finds
    // it and no second bar is made.
    if (auto *bar = view->findChild<FindBar *>(QString(), Qt::FindDirectChildrenOnly))
        return bar;
    return new FindBar(view);
}

QString FindBar::countText(const QString &searched, int activeMatch, int numberOfMatches)
{
    // Example: ("tree", 3, 12) gives "3 of 12", ("tree", 0, 0) gives "No matches", and ("", 3, 12)
    // gives an empty string.
    if (searched.isEmpty())
        return QString();
    if (numberOfMatches <= 0)
        return tr("No matches");
    return tr("%1 of %2").arg(activeMatch).arg(numberOfMatches);
}

QString FindBar::text() const
{
    return m_edit->text();
}

QString FindBar::countText() const
{
    return m_count->text();
}

void FindBar::open()
{
    place();
    show();
    raise();
    m_edit->setFocus(Qt::ShortcutFocusReason);
    m_edit->selectAll();
    // Running the kept text again redraws the highlight that close() cleared.
    if (!m_edit->text().isEmpty())
        find(false);
}

void FindBar::close()
{
    hide();
    // With the searched text cleared, an answer that still arrives from the page shows an empty
    // count.
    m_searched.clear();
    m_count->clear();
    if (m_view) {
        // An empty search clears the page's highlight.
        m_view->page()->findText(QString());
        m_view->setFocus();
    }
}

void FindBar::findNext()
{
    find(false);
}

void FindBar::findPrevious()
{
    find(true);
}

void FindBar::find(bool backward)
{
    if (!m_view)
        return;
    // Saved so that showResult formats the count for this text, not for whatever is typed later.
    m_searched = m_edit->text();
    // The engine goes on from the active match and wraps around at either end.
    m_view->page()->findText(m_searched, backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags());
}

void FindBar::searchTextChanged()
{
    // Emptying the field clears the matches and the count instead of searching for nothing.
    if (m_edit->text().isEmpty()) {
        m_searched.clear();
        m_count->clear();
        if (m_view)
            m_view->page()->findText(QString());
        return;
    }
    find(false);
}

void FindBar::showResult(const QWebEngineFindTextResult &result)
{
    m_result = result;
    m_count->setText(countText(m_searched, result.activeMatch(), result.numberOfMatches()));
    emit resultChanged(result);
}

void FindBar::place()
{
    if (!m_view)
        return;
    adjustSize();
    // Top right with gaps: in a 1000-pixel-wide view, a 300-pixel bar goes to x = 1000 - 300 - 16
    // = 684, y = 8.
    move(m_view->width() - width() - Margin * 2, Margin);
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Resize) {
        place();
    } else if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
            close();
            // Keys that are handled return true, so the line edit never sees them.
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Shift+Enter searches backward and plain Enter searches forward.
            find(key->modifiers().testFlag(Qt::ShiftModifier));
            return true;
        case Qt::Key_Down:
            findNext();
            return true;
        case Qt::Key_Up:
            findPrevious();
            return true;
        default:
            break;
        }
    }
    // Every other event passes through unchanged.
    return QWidget::eventFilter(watched, event);
}
