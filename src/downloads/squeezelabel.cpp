/*
 * Paints the label's text elided in the middle when it is wider than the contents rectangle.
 */
#include "downloads/squeezelabel.h"

#include <QPainter>

SqueezeLabel::SqueezeLabel(QWidget *parent) : QLabel(parent) {}

void SqueezeLabel::paintEvent(QPaintEvent *event)
{
    const QRect area = contentsRect();
    const QFontMetrics metrics = fontMetrics();
    // Text that fits is left to QLabel's own painting.
    if (metrics.horizontalAdvance(text()) <= area.width()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.drawText(area, int(alignment()), metrics.elidedText(text(), Qt::ElideMiddle, area.width()));
}
