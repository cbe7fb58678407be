/*
 * Table-driven checks of the pure geometry functions behind the capture window: where the eight
 * resize handles sit and which one a point hits, how a drag resizes or moves the selection, where
 * the tool bar and size label go, and which cursor shows. It also covers how a logical rect maps
 * to image pixels, which pixels a selection change repaints, and how ScreenshotPortal::screenPart
 * cuts one screen out of a desktop picture. Every function takes plain values, so no window or
 * screen is needed and the test runs without a GUI.
 */
#include "screenshot/capturegeometry.h"
#include "screenshot/screenshotportal.h"

#include <QtTest>

using namespace CaptureGeometry;

// The capture window's geometry rules, one table each.
class TestCaptureGeometry : public QObject
{
    Q_OBJECT

private slots:
    void handlesSitAtCornersAndMiddles()
    {
        // Handles go clockwise from the top-left, over the corners and edge middles of a rectangle
        // whose far edges are x + width and y + height, here 110 and 70.
        const auto handles = handleRects(QRect(10, 20, 100, 50));
        // Each square is 6 x 6 and starts 2 before its anchor. The top-middle anchor (60, 20)
        // gives (58, 18), and the right-middle anchor (110, 45) gives (108, 43).
        const QPoint topLefts[8] = {{8, 18}, {58, 18}, {108, 18}, {108, 43}, {108, 68}, {58, 68}, {8, 68}, {8, 43}};
        for (int i = 0; i < 8; ++i)
            QCOMPARE(handles[size_t(i)], QRect(topLefts[i], QSize(6, 6)));
    }

    void hitTest_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("handle");
        // Selection (10, 20) 100 x 50; the squares reach 2 before and 3 past an anchor.
        QTest::newRow("top-left corner") << QPoint(10, 20) << int(TopLeft);
        // (13, 23) is the last pixel of the top-left square, which spans 8 to 13 on each axis.
        QTest::newRow("top-left square's far corner") << QPoint(13, 23) << int(TopLeft);
        QTest::newRow("just past the top-left square") << QPoint(14, 20) << int(NoHandle);
        QTest::newRow("before the top-left square") << QPoint(7, 20) << int(NoHandle);
        QTest::newRow("top middle") << QPoint(60, 19) << int(TopMiddle);
        // The top-right square spans x 108 to 113 and y 18 to 23, so (111, 18) falls inside it.
        QTest::newRow("top right") << QPoint(111, 18) << int(TopRight);
        QTest::newRow("right middle") << QPoint(110, 45) << int(RightMiddle);
        QTest::newRow("bottom right") << QPoint(108, 73) << int(BottomRight);
        QTest::newRow("bottom middle") << QPoint(60, 70) << int(BottomMiddle);
        QTest::newRow("bottom left") << QPoint(8, 70) << int(BottomLeft);
        QTest::newRow("left middle") << QPoint(10, 45) << int(LeftMiddle);
        QTest::newRow("inside, away from handles") << QPoint(50, 40) << int(NoHandle);
        QTest::newRow("far outside") << QPoint(500, 500) << int(NoHandle);
    }

    void hitTest()
    {
        QFETCH(QPoint, point);
        QFETCH(int, handle);
        QCOMPARE(hitHandle(handleRects(QRect(10, 20, 100, 50)), point), handle);
    }

    void hitTestTakesTheFirstHandleWhenSquaresOverlap()
    {
        // A 2 x 2 selection: every square overlaps the first one.
        QCOMPARE(hitHandle(handleRects(QRect(100, 100, 2, 2)), QPoint(101, 101)), int(TopLeft));
        // A default QRect has zero size at the origin, so every square lies around (0, 0), far
        // from (50, 50).
        QCOMPARE(hitHandle(handleRects(QRect()), QPoint(50, 50)), int(NoHandle));
    }

    void resize_data()
    {
        // The leading digit of each row name counts the handles in the same clockwise order as the
        // handle squares.
        QTest::addColumn<int>("handle");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QRect>("expected");
        // The saved selection is (100, 100) 200 x 100: right edge 300, bottom edge 200.
        QTest::newRow("1 top-left") << int(TopLeft) << QPoint(50, 80) << QRect(50, 80, 250, 120);
        // The edge opposite the dragged handle stays put and the result is normalised. Dragging
        // the top-left to (350, 260) past the fixed corner (300, 200) gives (300, 200) at 50 x 60.
        QTest::newRow("1 past the opposite corner") << int(TopLeft) << QPoint(350, 260) << QRect(300, 200, 50, 60);
        // An edge handle uses only one coordinate of the point. Here x 999 is ignored and only the
        // top moves, to 60.
        QTest::newRow("2 top-middle keeps x") << int(TopMiddle) << QPoint(999, 60) << QRect(100, 60, 200, 140);
        QTest::newRow("2 below the bottom") << int(TopMiddle) << QPoint(0, 250) << QRect(100, 200, 200, 50);
        QTest::newRow("3 top-right") << int(TopRight) << QPoint(320, 90) << QRect(100, 90, 220, 110);
        QTest::newRow("3 past the left edge") << int(TopRight) << QPoint(40, 250) << QRect(40, 200, 60, 50);
        QTest::newRow("4 right-middle keeps y") << int(RightMiddle) << QPoint(400, 5) << QRect(100, 100, 300, 100);
        QTest::newRow("4 past the left edge") << int(RightMiddle) << QPoint(60, 5) << QRect(60, 100, 40, 100);
        QTest::newRow("5 bottom-right") << int(BottomRight) << QPoint(310, 220) << QRect(100, 100, 210, 120);
        // Dragging onto the fixed corner gives an empty 0 x 0 rect rather than a negative one.
        QTest::newRow("5 onto the anchor") << int(BottomRight) << QPoint(100, 100) << QRect(100, 100, 0, 0);
        QTest::newRow("6 bottom-middle keeps x") << int(BottomMiddle) << QPoint(0, 260) << QRect(100, 100, 200, 160);
        QTest::newRow("6 above the top") << int(BottomMiddle) << QPoint(0, 40) << QRect(100, 40, 200, 60);
        QTest::newRow("7 bottom-left") << int(BottomLeft) << QPoint(80, 230) << QRect(80, 100, 220, 130);
        QTest::newRow("7 past the right and top") << int(BottomLeft) << QPoint(330, 70) << QRect(300, 70, 30, 30);
        QTest::newRow("8 left-middle keeps y") << int(LeftMiddle) << QPoint(20, 900) << QRect(20, 100, 280, 100);
        QTest::newRow("8 past the right edge") << int(LeftMiddle) << QPoint(340, 900) << QRect(300, 100, 40, 100);
    }

    void resize()
    {
        QFETCH(int, handle);
        QFETCH(QPoint, point);
        QFETCH(QRect, expected);
        const QRect resized = resizedSelection(QRect(100, 100, 200, 100), handle, point);
        QCOMPARE(resized, expected);
        // Beyond the exact rect, no drag may leave a negative width or height.
        QVERIFY(resized.width() >= 0 && resized.height() >= 0);
    }

    // A move keeps the size and clamps the top-left into the screen: x into 0 to 1000 - 200 = 800,
    // and y into 0 to 600 - 100 = 500.
    void move_data()
    {
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<QRect>("expected");
        // (100, 100) 200 x 100 on a 1000 x 600 screen.
        QTest::newRow("freely") << QPoint(50, -30) << QRect(150, 70, 200, 100);
        QTest::newRow("past the left and top") << QPoint(-500, -500) << QRect(0, 0, 200, 100);
        // 100 + 750 = 850 is past 800, so x stops there.
        QTest::newRow("against the right edge") << QPoint(750, 0) << QRect(800, 100, 200, 100);
        QTest::newRow("against the bottom edge") << QPoint(0, 480) << QRect(100, 500, 200, 100);
        QTest::newRow("far past the bottom-right") << QPoint(5000, 5000) << QRect(800, 500, 200, 100);
        // An offset that lands exactly on both limits is kept as it is.
        QTest::newRow("exactly at the corner") << QPoint(700, 400) << QRect(800, 500, 200, 100);
    }

    void move()
    {
        QFETCH(QPoint, offset);
        QFETCH(QRect, expected);
        QCOMPARE(movedSelection(QRect(100, 100, 200, 100), offset, QSize(1000, 600)), expected);
    }

    // The bar's x is the selection's right edge minus the bar width plus 4, for example 900 - 241
    // + 4 = 663. The bar tries 4 below the selection first, then above it, then inside it.
    void toolBar_data()
    {
        QTest::addColumn<QRect>("selection");
        QTest::addColumn<QPoint>("expected");
        // A 241 x 211 bar on a 1920 x 1080 screen.
        QTest::newRow("below") << QRect(500, 300, 400, 200) << QPoint(900 - 241 + 4, 504);
        // The bottom edge 865 plus 4 gives 869, and 869 + 211 = 1080 reaches the screen edge
        // exactly, which still counts as fitting.
        QTest::newRow("below, just fits") << QRect(500, 300, 400, 565) << QPoint(663, 869);
        // Bottom 1000 leaves no room below and top 100 none above, so the bar goes inside, 4 from
        // the left edge and 4 above the bottom.
        QTest::newRow("no room below or above: inside at the bottom")
            << QRect(100, 100, 400, 900) << QPoint(104, 1000 - 4 - 211);
        // Above would put the bar at x 663, overlapping the 64-wide size label that starts at 600
        // over the selection, so it goes inside at the top, at y 500 + 4.
        QTest::newRow("above would hit the label: inside at the top")
            << QRect(600, 500, 300, 500) << QPoint(900 - 241 + 4, 504);
        // Six pixels wider moves the bar to x 669, clear of the label, so it goes above at 500 - 4
        // - 211 = 285.
        QTest::newRow("above") << QRect(600, 500, 306, 500) << QPoint(906 - 241 + 4, 500 - 4 - 211);
        // A click with no drag still places the bar from the click point, as for any zero-size
        // selection.
        QTest::newRow("empty selection at a click") << QRect(700, 400, 0, 0) << QPoint(700 - 241 + 4, 404);
    }

    void toolBar()
    {
        QFETCH(QRect, selection);
        QFETCH(QPoint, expected);
        QCOMPARE(toolBarPosition(selection, QSize(241, 211), QSize(1920, 1080)), expected);
    }

    // The label is 64 x 25. It sits 31 above the selection when the selection's top is at least
    // 32, and otherwise 6 inside it; a top of 200 gives 169.
    void sizeLabel_data()
    {
        QTest::addColumn<QRect>("selection");
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<QString>("text");
        // The text is a space, then each side padded to three characters around " x ", so 7 by 12
        // reads "   7 x  12". Four-digit sides simply widen it.
        QTest::newRow("above") << QRect(40, 200, 7, 12) << QRect(40, 169, 64, 25) << QStringLiteral("   7 x  12");
        QTest::newRow("32 from the top: above")
            << QRect(0, 32, 640, 480) << QRect(0, 1, 64, 25) << QStringLiteral(" 640 x 480");
        QTest::newRow("31 from the top: inside")
            << QRect(5, 31, 1920, 1049) << QRect(5, 37, 64, 25) << QStringLiteral(" 1920 x 1049");
        QTest::newRow("at the top: inside") << QRect(5, 0, 0, 0) << QRect(5, 6, 64, 25) << QStringLiteral("   0 x   0");
    }

    void sizeLabel()
    {
        QFETCH(QRect, selection);
        QFETCH(QRect, expected);
        QFETCH(QString, text);
        QCOMPARE(sizeLabelRect(selection), expected);
        QCOMPARE(sizeLabelText(selection.size()), text);
    }

    // The rows show the precedence: no selection gives the cross, drawing gives the cross inside
    // and the arrow outside, inside otherwise gives the move cursor even over a handle, and only
    // then does the handle decide.
    void cursor_data()
    {
        QTest::addColumn<bool>("hasSelection");
        QTest::addColumn<bool>("drawing");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<int>("handle");
        QTest::addColumn<int>("shape");
        QTest::newRow("no selection yet") << false << false << false << 0 << int(Qt::CrossCursor);
        QTest::newRow("drawing, inside") << true << true << true << 0 << int(Qt::CrossCursor);
        QTest::newRow("drawing, outside on a handle") << true << true << false << 3 << int(Qt::ArrowCursor);
        QTest::newRow("inside") << true << false << true << 1 << int(Qt::SizeAllCursor);
        // Opposite handles share a shape: 1 and 5 one diagonal, 2 and 6 vertical, 3 and 7 the
        // other diagonal, 4 and 8 horizontal. Handle 0 gives the arrow.
        QTest::newRow("handle 1") << true << false << false << 1 << int(Qt::SizeFDiagCursor);
        QTest::newRow("handle 5") << true << false << false << 5 << int(Qt::SizeFDiagCursor);
        QTest::newRow("handle 2") << true << false << false << 2 << int(Qt::SizeVerCursor);
        QTest::newRow("handle 6") << true << false << false << 6 << int(Qt::SizeVerCursor);
        QTest::newRow("handle 3") << true << false << false << 3 << int(Qt::SizeBDiagCursor);
        QTest::newRow("handle 7") << true << false << false << 7 << int(Qt::SizeBDiagCursor);
        QTest::newRow("handle 4") << true << false << false << 4 << int(Qt::SizeHorCursor);
        QTest::newRow("handle 8") << true << false << false << 8 << int(Qt::SizeHorCursor);
        QTest::newRow("elsewhere") << true << false << false << 0 << int(Qt::ArrowCursor);
    }

    void cursor()
    {
        QFETCH(bool, hasSelection);
        QFETCH(bool, drawing);
        QFETCH(bool, inside);
        QFETCH(int, handle);
        QFETCH(int, shape);
        QCOMPARE(int(hoverCursor(hasSelection, drawing, inside, handle)), shape);
    }

    // Each edge is scaled and rounded on its own, and the size is taken from the rounded edges. At
    // 1.25 the width is therefore 37, not 30 x 1.25 = 37.5 rounded to 38.
    void imageRect_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("1") << 1.0 << QRect(10, 20, 30, 40);
        QTest::newRow("1.25") << 1.25 << QRect(13, 25, 37, 50); // edges 12.5 and 50: 13 and 50
        QTest::newRow("1.5") << 1.5 << QRect(15, 30, 45, 60);
        QTest::newRow("2") << 2.0 << QRect(20, 40, 60, 80);
    }

    void imageRect()
    {
        QFETCH(qreal, ratio);
        QFETCH(QRect, expected);
        QCOMPARE(CaptureGeometry::imageRect(QRect(10, 20, 30, 40), ratio), expected);
    }

    // The rows probe the region selectionChange returns: pixels covered by only one of the two
    // selections, the border just outside, the handle squares, both size labels, and points that
    // must stay out of it.
    void selectionChange_data()
    {
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<bool>("changes");
        // (100, 100) 200 x 100 moved 10 to the right.
        QTest::newRow("inside both, away from the edges") << QPoint(150, 150) << false;
        QTest::newRow("left behind") << QPoint(105, 150) << true;
        QTest::newRow("newly covered") << QPoint(305, 150) << true;
        // (99, 150) is one pixel left of the old rectangle, so the border outside the selection is
        // repainted too.
        QTest::newRow("old left border") << QPoint(99, 150) << true;
        // The new top-left square spans 108 to 113, so (113, 103) changes even though it lies
        // inside both selections.
        QTest::newRow("handle reaching inside") << QPoint(113, 103) << true;
        // The old label covers y 69 to 93 over (100, 100). The new label starts at x 110 and ends
        // at 173.
        QTest::newRow("old label") << QPoint(110, 70) << true;
        QTest::newRow("new label's right end") << QPoint(173, 70) << true;
        QTest::newRow("new bottom-right handle's far corner") << QPoint(313, 203) << true;
        QTest::newRow("far away") << QPoint(800, 800) << false;
        // y 60 is above both labels, whose tops are at 69, so nothing there changes.
        QTest::newRow("above the labels") << QPoint(150, 60) << false;
    }

    void selectionChange()
    {
        QFETCH(QPoint, pixel);
        QFETCH(bool, changes);
        QCOMPARE(CaptureGeometry::selectionChange(QRect(100, 100, 200, 100), QRect(110, 100, 200, 100)).contains(pixel),
                 changes);
    }

    // A screen's offset from the desktop's top-left is scaled by picture size over desktop size,
    // and the result is clipped to the picture.
    void screenPart_data()
    {
        QTest::addColumn<QRect>("desktop");
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("one screen") << QRect(0, 0, 1920, 1080) << QSize(1920, 1080) << QRect(0, 0, 1920, 1080)
                                    << QRect(0, 0, 1920, 1080);
        // 4000 / 2000 gives a scale of 2, so the screen at x 1000 with width 1000 becomes x 2000
        // with width 2000.
        QTest::newRow("second screen, scaled 2")
            << QRect(0, 0, 2000, 800) << QSize(4000, 1600) << QRect(1000, 0, 1000, 800) << QRect(2000, 0, 2000, 1600);
        // Offsets count from the desktop's own corner, so x -1280 becomes 0 while y 56 stays.
        QTest::newRow("desktop not at the origin") << QRect(-1280, 0, 3200, 1080) << QSize(3200, 1080)
                                                   << QRect(-1280, 56, 1280, 1024) << QRect(0, 56, 1280, 1024);
        QTest::newRow("picture smaller than the screen says")
            << QRect(0, 0, 100, 100) << QSize(100, 50) << QRect(0, 0, 100, 100) << QRect(0, 0, 100, 50);
        // An empty picture clips everything away, leaving an empty rect.
        QTest::newRow("empty picture") << QRect(0, 0, 100, 100) << QSize() << QRect(0, 0, 100, 100) << QRect();
    }

    void screenPart()
    {
        QFETCH(QRect, desktop);
        QFETCH(QSize, image);
        QFETCH(QRect, screen);
        QFETCH(QRect, expected);
        QCOMPARE(ScreenshotPortal::screenPart(desktop, image, screen), expected);
    }
};

QTEST_GUILESS_MAIN(TestCaptureGeometry)
#include "tst_capturegeometry.moc"
