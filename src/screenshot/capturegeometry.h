#pragma once

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>
#include <Qt>
#include <array>

// The geometry of the capture window: handles, gestures, where the tool bar
// and the size label go, and which cursor shows. Rectangles are in window
// coordinates; a selection's right and bottom edges are x + width and
// y + height.
namespace CaptureGeometry
{

// Handle numbers: 0 none, then clockwise from the top-left corner.
enum Handle {
    NoHandle = 0,
    TopLeft,
    TopMiddle,
    TopRight,
    RightMiddle,
    BottomRight,
    BottomMiddle,
    BottomLeft,
    LeftMiddle
};

inline constexpr int HandleSize = 6;
inline constexpr int HandleOffset = 2;
inline constexpr int ToolBarGap = 4;
inline constexpr QSize SizeLabelSize{64, 25};
inline constexpr int SizeLabelGap = 6;

// The rectangle between two points, never of negative size.
QRect spanRect(const QPoint &a, const QPoint &b);

// The eight handle squares, in handle order (index 0 is handle 1).
std::array<QRect, 8> handleRects(const QRect &selection);
// The first handle whose square holds the point, or NoHandle.
int hitHandle(const std::array<QRect, 8> &handles, const QPoint &point);

// The selection while a handle is dragged to `point`: the corner or edge
// opposite the handle stays where it was.
QRect resizedSelection(const QRect &saved, int handle, const QPoint &point);
// The selection moved by `offset`, kept inside the screen.
QRect movedSelection(const QRect &saved, const QPoint &offset, const QSize &screen);

// The tool bar's top-left corner beside the selection: below it, or inside
// it at the bottom or the top, or above it, whichever the screen allows.
QPoint toolBarPosition(const QRect &selection, const QSize &bar, const QSize &screen);

// The " W x H" label: above the selection, or inside it near the top edge.
QRect sizeLabelRect(const QRect &selection);
QString sizeLabelText(const QSize &size);

// The part of the captured image behind a selection, for a picture with
// `pixelRatio` pixels per window pixel.
QRect imageRect(const QRect &selection, qreal pixelRatio);

Qt::CursorShape hoverCursor(bool hasSelection, bool drawingEnabled, bool insideSelection, int handle);

// Everything painted for a selection: its inside, border, handles, label.
QRect selectionBounds(const QRect &selection);
// What is painted for a selection besides the picture: the border and the
// handles along its edges, and the size label.
QRegion selectionDecorations(const QRect &selection);
// The pixels that change when the selection goes from one rectangle to
// another, as long as its inside shows the picture where it lies: where a
// pixel turns dimmed or undimmed, and both selections' decorations.
QRegion selectionChange(const QRect &from, const QRect &to);

} // namespace CaptureGeometry
