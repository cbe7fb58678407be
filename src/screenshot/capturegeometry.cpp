/*
 * Geometry helpers for the capture window that keep no state: they turn mouse points and the
 * current selection into handle squares, resized or moved selections, positions for the tool bar
 * and the size label, image pixels and repaint regions. Handle numbers from hitHandle feed
 * resizedSelection and hoverCursor, and the bounds and region functions tell the caller what to
 * repaint.
 */
#include "screenshot/capturegeometry.h"

#include <QtGlobal>

namespace CaptureGeometry
{

QRect spanRect(const QPoint &a, const QPoint &b)
{
    // Example: (30, 20) and (10, 40) give x 10, y 20, width 20, height 20; equal points give an
    // empty rectangle.
    return QRect(QPoint(qMin(a.x(), b.x()), qMin(a.y(), b.y())), QSize(qAbs(b.x() - a.x()), qAbs(b.y() - a.y())));
}

std::array<QRect, 8> handleRects(const QRect &selection)
{
    const int left = selection.x();
    const int top = selection.y();
    const int right = left + selection.width();
    const int bottom = top + selection.height();
    const int middleX = left + selection.width() / 2;
    const int middleY = top + selection.height() / 2;
    // The anchors run clockwise from the top-left, in Handle order; each square covers its anchor
    // from 2 pixels before to 3 past it.
    const QPoint anchors[8] = {{left, top},     {middleX, top},    {right, top},   {right, middleY},
                               {right, bottom}, {middleX, bottom}, {left, bottom}, {left, middleY}};
    std::array<QRect, 8> rects;
    for (int i = 0; i < 8; ++i)
        rects[size_t(i)] = QRect(anchors[i] - QPoint(HandleOffset, HandleOffset), QSize(HandleSize, HandleSize));
    return rects;
}

int hitHandle(const std::array<QRect, 8> &handles, const QPoint &point)
{
    for (int i = 0; i < 8; ++i)
        if (handles[size_t(i)].contains(point))
            return i + 1;
    return NoHandle;
}

QRect resizedSelection(const QRect &saved, int handle, const QPoint &point)
{
    const int left = saved.x();
    const int top = saved.y();
    const int right = left + saved.width();
    const int bottom = top + saved.height();
    switch (handle) {
    case TopLeft:
        // Dragging past the fixed corner flips the rectangle instead of giving it a negative size:
        // saved (10, 10, 100, 50) with TopLeft dragged to (120, 70) gives (110, 60, 10, 10).
        return spanRect({right, bottom}, point);
    case TopMiddle:
        // Edge handles take only one coordinate from the point; the other comes from the saved
        // edge, so the selection keeps its width or height.
        return spanRect({right, bottom}, {left, point.y()});
    case TopRight:
        return spanRect({left, bottom}, point);
    case RightMiddle:
        return spanRect({left, top}, {point.x(), bottom});
    case BottomRight:
        return spanRect({left, top}, point);
    case BottomMiddle:
        return spanRect({left, top}, {right, point.y()});
    case BottomLeft:
        return spanRect({right, top}, point);
    case LeftMiddle:
        return spanRect({right, top}, {point.x(), bottom});
    default:
        // NoHandle, or any other number, leaves the selection as saved.
        return saved;
    }
}

QRect movedSelection(const QRect &saved, const QPoint &offset, const QSize &screen)
{
    QRect moved = saved.translated(offset);
    // The origin is first clamped to the screen, then pulled back so the far edge fits: on an
    // 800-wide screen, a 100-wide selection moved to x 750 ends at x 700.
    int x = qBound(0, moved.x(), screen.width());
    int y = qBound(0, moved.y(), screen.height());
    if (x + moved.width() > screen.width())
        x = screen.width() - moved.width();
    if (y + moved.height() > screen.height())
        y = screen.height() - moved.height();
    moved.moveTo(x, y);
    return moved;
}

QPoint toolBarPosition(const QRect &selection, const QSize &bar, const QSize &screen)
{
    const int top = selection.y();
    const int bottom = top + selection.height();
    const int right = selection.x() + selection.width();
    // The bar is right-aligned with the selection, then shifted right by ToolBarGap on return.
    int x = right - bar.width();
    int y;
    // Below is preferred whenever the bar and the gap fit under the selection.
    if (bottom + ToolBarGap + bar.height() <= screen.height()) {
        y = bottom + ToolBarGap;
    } else if (top - ToolBarGap - bar.height() < 0) {
        // No room above either: inside the selection, at its bottom.
        x = selection.x();
        y = bottom - ToolBarGap - bar.height();
    } else if (bar.width() + SizeLabelSize.width() > selection.width()) {
        // Above, the bar would run into the size label.
        y = top + ToolBarGap;
    } else {
        // The bar goes above when there is room there and the selection is wide enough for both
        // the bar and the size label.
        y = top - ToolBarGap - bar.height();
    }
    return {x + ToolBarGap, y};
}

QRect sizeLabelRect(const QRect &selection)
{
    const int top = selection.y();
    // The label goes above unless the top is within 31 pixels of the window edge: top 100 gives y
    // 69, and top 20 gives y 26, inside the selection.
    const int y =
        top <= SizeLabelSize.height() + SizeLabelGap ? top + SizeLabelGap : top - SizeLabelGap - SizeLabelSize.height();
    return QRect(QPoint(selection.x(), y), SizeLabelSize);
}

QString sizeLabelText(const QSize &size)
{
    // Both numbers are right-aligned in three characters, so 45 by 7 becomes "  45 x   7".
    return QStringLiteral(" %1 x %2").arg(size.width(), 3).arg(size.height(), 3);
}

QRect imageRect(const QRect &selection, qreal pixelRatio)
{
    // The edges are scaled rather than the size, so that at a fractional
    // ratio neighbouring selections still meet.
    const int left = qRound(selection.x() * pixelRatio);
    const int top = qRound(selection.y() * pixelRatio);
    const int right = qRound((selection.x() + selection.width()) * pixelRatio);
    const int bottom = qRound((selection.y() + selection.height()) * pixelRatio);
    // Example at ratio 1.5: x 1 width 1 gives image x 2 width 1, and x 2 gives image x 3, so the
    // two meet without a gap or an overlap.
    return QRect(left, top, right - left, bottom - top);
}

Qt::CursorShape hoverCursor(bool hasSelection, bool drawingEnabled, bool insideSelection, int handle)
{
    // Precedence: no selection first, then drawing mode, then the inside of the selection, then
    // the handle under the cursor.
    if (!hasSelection)
        return Qt::CrossCursor;
    if (drawingEnabled)
        return insideSelection ? Qt::CrossCursor : Qt::ArrowCursor;
    if (insideSelection)
        return Qt::SizeAllCursor;
    switch (handle) {
    case TopLeft:
    case BottomRight:
        return Qt::SizeFDiagCursor;
    case TopMiddle:
    case BottomMiddle:
        return Qt::SizeVerCursor;
    case TopRight:
    case BottomLeft:
        return Qt::SizeBDiagCursor;
    case RightMiddle:
    case LeftMiddle:
        return Qt::SizeHorCursor;
    default:
        return Qt::ArrowCursor;
    }
}

QRect selectionBounds(const QRect &selection)
{
    // A null selection paints nothing and yields an empty rectangle.
    if (selection.isNull())
        return {};
    // The border pen is 2 wide and centred on the edge; handles reach
    // 2 before and 4 past an edge.
    const QRect frame = QRect(selection.topLeft(), QSize(selection.width() + 1, selection.height() + 1))
                            .adjusted(-HandleOffset - 1, -HandleOffset - 1, HandleSize, HandleSize);
    // Example: selection (100, 100, 50, 20) gives a frame at (97, 97) of 60 by 30, united with the
    // label rectangle.
    return frame.united(sizeLabelRect(selection));
}

QRegion selectionDecorations(const QRect &selection)
{
    if (selection.isNull())
        return {};
    // Handles reach 4 pixels into the selection.
    constexpr int inset = HandleSize - HandleOffset + 1;
    // inset is 5. Example: selection (100, 100, 50, 20) gives the band between (97, 97, 60, 30)
    // and (105, 105, 40, 10).
    QRegion decorations(QRect(selection.x() - HandleOffset - 1, selection.y() - HandleOffset - 1,
                              selection.width() + HandleOffset + HandleSize + 2,
                              selection.height() + HandleOffset + HandleSize + 2));
    decorations -= QRegion(selection.adjusted(inset, inset, -inset, -inset));
    return decorations + sizeLabelRect(selection);
}

QRegion selectionChange(const QRect &from, const QRect &to)
{
    // The symmetric difference holds the pixels inside exactly one of the two selections, which
    // are the pixels whose dimming flips.
    return (QRegion(from) ^ QRegion(to)) + selectionDecorations(from) + selectionDecorations(to);
}

} // namespace CaptureGeometry
