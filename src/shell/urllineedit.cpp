/*
 * Turns a line edit into an address field with a favicon button at the left edge and a clear
 * button at the right edge. Both buttons are children placed by resizeEvent rather than by a
 * layout. The style sheet pads the text by the buttons' widths so typing never runs under them.
 */
#include "shell/urllineedit.h"

#include <QResizeEvent>
#include <QToolButton>

namespace {

constexpr char ClearIcon[] = ":/images/toolbar/closetab.png";
constexpr char ButtonStyle[] = "QToolButton { border: none; padding: 1px; }";
constexpr char LineEditStyle[] = "QLineEdit { padding-left: %1px; padding-right: %2px;  } ";
constexpr int FavIconSize = 16;

} // namespace

UrlLineEdit::UrlLineEdit(QWidget *parent)
    : QLineEdit(parent), m_favButton(new QToolButton(this)), m_clearButton(new QToolButton(this))
{
    m_clearButton->setIcon(QIcon(QLatin1String(ClearIcon)));
    m_clearButton->setCursor(Qt::ArrowCursor);
    m_clearButton->hide();
    for (QToolButton *button : {m_favButton, m_clearButton}) {
        button->setStyleSheet(QLatin1String(ButtonStyle));
        button->resize(button->sizeHint()); // no layout places them
    }

    const QSize favSize = m_favButton->sizeHint();
    const QSize clearSize = m_clearButton->sizeHint();
    setStyleSheet(QString::fromLatin1(LineEditStyle).arg(favSize.width()).arg(clearSize.width()));
    // The minimum width adds both button widths to the plain minimum, and the height fits the
    // tallest of the three.
    setMinimumSize(minimumSizeHint().width() + favSize.width() + clearSize.width(),
                   qMax(minimumSizeHint().height(), qMax(favSize.height(), clearSize.height())));

    connect(m_clearButton, &QToolButton::clicked, this, &QLineEdit::clear);
    connect(this, &QLineEdit::textChanged, this, &UrlLineEdit::updateClearButton);
}

QUrl UrlLineEdit::url() const
{
    // fromUserInput accepts partial input; for example, "example.com" becomes an http URL.
    return QUrl::fromUserInput(text());
}

void UrlLineEdit::setUrl(const QUrl &url)
{
    setText(url.toString());
    // The cursor goes to position 0 so the start of a long URL stays visible.
    setCursorPosition(0);
}

void UrlLineEdit::setFavIcon(const QIcon &icon)
{
    m_favButton->setIcon(QIcon(icon.pixmap(FavIconSize, FavIconSize)));
}

void UrlLineEdit::updateClearButton()
{
    // The clear button is shown only for text that is both editable and non-empty.
    m_clearButton->setVisible(!text().isEmpty() && !isReadOnly());
}

void UrlLineEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    const QRect area = rect();
    // Each button is centred vertically by half the space left below it, and the clear button sits
    // against the right edge.
    m_clearButton->move(area.right() - m_clearButton->width(), (area.bottom() - m_clearButton->height()) / 2);
    m_favButton->move(area.left(), (area.bottom() - m_favButton->height()) / 2);
}
