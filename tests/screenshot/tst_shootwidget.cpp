/*
 * Drives shootwidget, the full-screen capture window, with synthetic mouse and key events on the
 * primary screen. It checks the selection rectangle, cursor shapes, tool bar and options panel,
 * drawn strokes and their undo, and the signals and files that each way out produces. Most tests
 * go through startCapture, which gives the window a generated picture instead of a real grab so
 * that crops and strokes can be checked pixel by pixel against it. MessageBox and ImageSaveDialog
 * take queued answers and record what they showed, and init empties those records before every
 * test. The last two tests use ScreenCapture, which holds one such window per screen.
 */
#include "app/messagebox.h"
#include "screenshot/imagesavedialog.h"
#include "screenshot/screencapture.h"
#include "screenshot/shootwidget.h"
#include "testenvironment.h"

#include <QColorDialog>
#include <QComboBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QWindow>

using namespace CaptureGeometry;

namespace
{

// Every test works on the primary screen, and the coordinates below are that screen's logical
// pixels.
QScreen *screen()
{
    return QGuiApplication::primaryScreen();
}

// A picture of the screen in which every pixel differs from its
// neighbours, so a crop at the wrong place or scale shows. Mid-grey
// so that red and blue strokes stand out.
QPixmap patternPicture()
{
    // Built in device pixels and then given the screen's ratio, so its logical size equals the
    // screen geometry: a 1920 by 1080 screen at ratio 2 gives a 3840 by 2160 image.
    const qreal ratio = screen()->devicePixelRatio();
    const QSize size = screen()->geometry().size() * ratio;
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // Each channel stays between 96 and 159. For example, the pixel at x 70, y 5 is (102, 101,
        // 97): red comes from 70 mod 64, green from 5 mod 64, and blue from the index of its
        // 64-pixel block.
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(96 + x % 64, 96 + y % 64, 96 + (x / 64 + y / 64) % 64);
    }
    QPixmap picture = QPixmap::fromImage(image);
    picture.setDevicePixelRatio(ratio);
    return picture;
}

void move(QWidget *widget, const QPoint &pos, Qt::MouseButtons buttons)
{
    // The event carries the held buttons, so a move sent between press and release is seen as part
    // of a drag and one with no buttons as a hover; the global position is mapped from the
    // widget's.
    QMouseEvent event(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// What the display shows of the window equals a full repaint of it: the
// partial repaints during gestures left nothing stale behind.
bool displayMatchesFullRepaint(QWidget *window)
{
    // grab() renders the widget anew, while grabWindow reads what the screen currently shows. Both
    // are converted to one format and given ratio 1, so neither brings a differing ratio into the
    // comparison.
    QImage full = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage shown = screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    full.setDevicePixelRatio(1);
    shown.setDevicePixelRatio(1);
    return full == shown;
}

void drag(QWidget *widget, const QPoint &from, const QPoint &to)
{
    // The hover at the start lets the window choose the handle or move area and its cursor before
    // the press. The midpoint move splits the gesture into two steps: (300, 250) to (100, 100)
    // passes through (200, 175).
    move(widget, from, Qt::NoButton);
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    move(widget, (from + to) / 2, Qt::LeftButton);
    move(widget, to, Qt::LeftButton);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to);
}

QPushButton *button(const shootwidget &window, const char *name)
{
    // Looked up by object name among the window's children; returns null when no button has that
    // name.
    return window.findChild<QPushButton *>(QLatin1String(name));
}

bool redStroke(QRgb pixel)
{
    return qRed(pixel) > qGreen(pixel) + 60 && qRed(pixel) > qBlue(pixel) + 60;
}

} // namespace

// One capture window driven by mouse and keys: selecting, moving, resizing,
// drawing with undo, and the three ways out (finish, save, cancel).
class TestShootWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<shootwidget> m_window;
    // The picture last handed to the window; expectedCrop cuts expected results from it, and the
    // undo checks compare against it.
    QPixmap m_picture;

    // Replacing m_window destroys any previous window first. Each failure returns null, so the
    // caller's QVERIFY(window) stops the test instead of driving a window that never showed or
    // never took focus.
    shootwidget *startCapture()
    {
        m_window = std::make_unique<shootwidget>(screen());
        m_window->setGeometry(screen()->geometry());
        m_picture = patternPicture();
        if (!m_window->beginCapture(m_picture))
            return nullptr;
        if (!QTest::qWaitForWindowExposed(m_window.get()) || !QTest::qWaitForWindowActive(m_window.get()))
            return nullptr;
        return m_window.get();
    }

    // Uses the same CaptureGeometry::imageRect as the code under test, with the truncated ratio,
    // so at ratio 1.5 the crop is taken at ratio 1. The result gets ratio 1 to match the finished
    // image, which is given ratio 1 before comparing.
    QImage expectedCrop(const QRect &selection) const
    {
        // The screen's ratio, truncated to a whole number.
        const int ratio = qMax(1, int(screen()->devicePixelRatio()));
        QImage crop = m_picture.toImage().copy(CaptureGeometry::imageRect(selection, ratio));
        crop.setDevicePixelRatio(1);
        return crop;
    }

private slots:
    void init()
    {
        // Both records persist across tests, so without clearing them, boxes and dialogs from an
        // earlier test would be counted here.
        MessageBox::clearShownBoxes();
        ImageSaveDialog::clearAsked();
    }

    // Destroys the window that startCapture made, so no capture window outlives its test.
    void cleanup() { m_window.reset(); }

    void realScreenIsFrozenAndFreedOnHide()
    {
        shootwidget window(screen());
        window.setGeometry(screen()->geometry());
        // Given no picture, beginCapture grabs the screen itself; the grab is in device pixels,
        // hence the size times the ratio.
        QVERIFY(window.beginCapture());
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.grabbedImage().size(), screen()->geometry().size() * screen()->devicePixelRatio());
        QCOMPARE(window.geometry(), screen()->geometry());
        // The one snapshot is the unedited picture. The tool bar waits for a selection, and the
        // cursor is a cross over the whole window.
        QCOMPARE(window.snapshotCount(), 1);
        QVERIFY(!window.form().toolswidget->isVisible());
        QCOMPARE(window.cursor().shape(), Qt::CrossCursor);

        // Hiding releases both the grab and the working image.
        window.hide();
        QVERIFY(window.grabbedImage().isNull());
        QVERIFY(window.currentImage().isNull());
    }

    // A screen unplugged since the windows were built leaves its window
    // without a screen: it stays hidden and the others go on.
    void screenGoneLeavesTheWindowHidden()
    {
        // With a null screen, both forms of beginCapture fail and the window never shows;
        // shootScreen and endCapture are then called only to show that they return without a
        // screen.
        shootwidget window(nullptr);
        QVERIFY(!window.beginCapture());
        QVERIFY(!window.beginCapture(patternPicture()));
        QVERIFY(!window.isVisible());
        window.shootScreen();
        window.endCapture();
    }

    void ratioIsTruncated()
    {
        shootwidget window(screen());
        // The window's ratio is the screen's truncated to a whole number, at least 1. The block
        // below runs only under a 1.5 scale factor, where 1.5 becomes 1.0.
        QCOMPARE(window.pixelRatio(), qreal(qMax(1, int(screen()->devicePixelRatio()))));
        if (qEnvironmentVariable("QT_SCALE_FACTOR") == QLatin1String("1.5")) {
            QCOMPARE(screen()->devicePixelRatio(), 1.5);
            QCOMPARE(window.pixelRatio(), 1.0);
        }
    }

    void clickWithoutDragGivesEmptySelectionAndToolBar()
    {
        shootwidget *window = startCapture();
        QVERIFY(window);
        QSignalSpy finished(window, &shootwidget::finishShotPixmap);
        QSignalSpy cancelled(window, &shootwidget::cancelScreenShot);
        const QPoint click(700, 400);
        // A click without movement makes a zero-size selection whose corner is the click point.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, click);

        QVERIFY(window->selection().isEmpty());
        QCOMPARE(window->selection().topLeft(), click);
        QWidget *tools = window->form().toolswidget;
        QVERIFY(tools->isVisible());
        // The tool bar's place comes from toolBarPosition, given the zero-size rectangle, the tool
        // bar's size and the screen size.
        QCOMPARE(tools->pos(), toolBarPosition(QRect(click, QSize(0, 0)), tools->size(), screen()->geometry().size()));

        // Nothing to finish or save yet; the capture stays.
        QTest::mouseClick(button(*window, "finishButton"), Qt::LeftButton);
        QTest::mouseClick(button(*window, "saveButton"), Qt::LeftButton);
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, click);
        // On an empty selection, neither finish, save nor a double-click emits a signal or asks
        // for a path, and the window stays shown.
        QCOMPARE(finished.count(), 0);
        QCOMPARE(cancelled.count(), 0);
        QVERIFY(ImageSaveDialog::askedPaths().isEmpty());
        QVERIFY(window->isVisible());
    }

    void selectMoveAndResize()
    {
        shootwidget *window = startCapture();
        QVERIFY(window);
        const QSize screenSize = screen()->geometry().size();
        // Dragged up and left from (300, 250) to (100, 100), the rectangle is normalised to its
        // top-left corner with a size of 200 by 150.
        drag(window, QPoint(300, 250), QPoint(100, 100));
        QCOMPARE(window->selection(), QRect(100, 100, 200, 150));
        QVERIFY(window->form().toolswidget->isVisible());

        // Hovering: inside moves, a corner handle resizes.
        move(window, QPoint(200, 150), Qt::NoButton);
        QCOMPARE(window->cursor().shape(), Qt::SizeAllCursor);
        // (302, 252) is 2 pixels beyond the bottom-right corner at (300, 250), so the corner
        // handle reaches outside the selection; (98, 175) is just left of the left edge at
        // mid-height.
        move(window, QPoint(302, 252), Qt::NoButton);
        QCOMPARE(window->cursor().shape(), Qt::SizeFDiagCursor);
        move(window, QPoint(98, 175), Qt::NoButton);
        QCOMPARE(window->cursor().shape(), Qt::SizeHorCursor);

        // Pressing on the selection hides the tool bar until the release.
        move(window, QPoint(150, 150), Qt::NoButton);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(150, 150));
        // The press at (150, 150) and the move to (180, 160) shift the selection by 30 and 10 to
        // (130, 110). The release at (200, 170) is applied too, for a total shift of 50 and 20.
        move(window, QPoint(180, 160), Qt::LeftButton);
        QVERIFY(!window->form().toolswidget->isVisible());
        QCOMPARE(window->selection(), QRect(130, 110, 200, 150));
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(200, 170));
        QCOMPARE(window->selection(), QRect(150, 120, 200, 150));
        QVERIFY(window->form().toolswidget->isVisible());
        // Polled until the shown window equals a fresh render, which proves the move left no stale
        // outline or label.
        QTRY_VERIFY(displayMatchesFullRepaint(window));

        // The left-middle handle, dragged across the right edge: normalised.
        drag(window, QPoint(149, 195), QPoint(390, 0));
        // The selection spans x 150 to 350 and y 120 to 270, so (149, 195) grabs the left-middle
        // handle. That edge goes to x 390 while the height stays, giving x 350 to 390.
        QCOMPARE(window->selection(), QRect(350, 120, 40, 150));

        // Moved past the bottom-right corner: kept on the screen.
        drag(window, QPoint(370, 150), QPoint(screenSize.width() + 500, screenSize.height() + 500));
        // Only the position is clamped, not the size: the 40 by 150 rectangle ends flush with the
        // bottom-right corner.
        QCOMPARE(window->selection(),
                 QRect(QPoint(screenSize.width() - 40, screenSize.height() - 150), QSize(40, 150)));

        // Against the left edge the rule would push the tool bar off the
        // screen; it stays on it.
        drag(window, QPoint(screenSize.width() - 20, screenSize.height() - 20),
             QPoint(-2000, screenSize.height() - 20));
        // The selection stops at x 0 and keeps its y and height.
        QCOMPARE(window->selection(), QRect(0, screenSize.height() - 150, 40, 150));
        QCOMPARE(window->form().toolswidget->x(), 0);

        // A handle or a new selection dragged off the screen stops at its edge.
        const QPoint topRight(41, screenSize.height() - 152);
        // (41, height - 152) is one pixel right of the right edge at 40 and two pixels above the
        // top, so it grabs the top-right handle. That corner is clamped to the screen's top-right,
        // and with the bottom-left corner fixed the selection becomes the whole screen.
        drag(window, topRight, QPoint(screenSize.width() + 300, -300));
        QCOMPARE(window->selection(), QRect(0, 0, screenSize.width(), screenSize.height()));
        QTRY_VERIFY(displayMatchesFullRepaint(window));
        // A right click outside the selection resets it; (-10, -10) lies outside even the
        // whole-screen selection.
        QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, QPoint(-10, -10));
        QVERIFY(window->selection().isNull());
        QTRY_VERIFY(displayMatchesFullRepaint(window));
        // A new selection dragged to (-50, height + 300) is clamped to x 0 and to the bottom edge,
        // giving a width of 100 from y 100 down.
        drag(window, QPoint(100, 100), QPoint(-50, screenSize.height() + 300));
        QCOMPARE(window->selection(), QRect(0, 100, 100, screenSize.height() - 100));
        QTRY_VERIFY(displayMatchesFullRepaint(window));

        // A four-digit size widens the label; moved, it leaves nothing behind.
        QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, QPoint(500, 50));
        // A width of 1000 pixels gives the size label four digits.
        drag(window, QPoint(150, 200), QPoint(1150, 400));
        QTRY_VERIFY(displayMatchesFullRepaint(window)); // the reset's full repaint is done
        // Moved 50 to the left by a drag inside it, x 150 becomes 100, and the display is checked
        // for leftovers of the wider label.
        drag(window, QPoint(600, 300), QPoint(550, 300));
        QCOMPARE(window->selection(), QRect(100, 200, 1000, 200));
        QTRY_VERIFY(displayMatchesFullRepaint(window));
    }

    void drawAndUndo_data()
    {
        // onStroke is a point the finished stroke must cover: the rectangle's left edge at
        // mid-height (150, 175), the ellipse's top at mid-width (200, 150), and the line's
        // midpoint (200, 175).
        QTest::addColumn<QString>("toolButton");
        QTest::addColumn<int>("tool");
        QTest::addColumn<QPoint>("onStroke");
        // Drawn from (150, 150) to (250, 200).
        QTest::newRow("rectangle") << QStringLiteral("draweRect") << int(shootwidget::RectangleTool)
                                   << QPoint(150, 175);
        QTest::newRow("ellipse") << QStringLiteral("draweEllipse") << int(shootwidget::EllipseTool) << QPoint(200, 150);
        QTest::newRow("line") << QStringLiteral("drawLine") << int(shootwidget::LineTool) << QPoint(200, 175);
    }

    void drawAndUndo()
    {
        QFETCH(QString, toolButton);
        QFETCH(int, tool);
        QFETCH(QPoint, onStroke);
        shootwidget *window = startCapture();
        QVERIFY(window);
        drag(window, QPoint(100, 100), QPoint(400, 300));
        // The tool button is found by the row's object name; clicking it sets the tool and opens
        // the options panel.
        QTest::mouseClick(button(*window, toolButton.toLatin1().constData()), Qt::LeftButton);
        QCOMPARE(window->tool(), tool);
        QVERIFY(window->form().drawwidget->isVisible());

        move(window, QPoint(150, 150), Qt::NoButton);
        // Inside the selection the cursor is a cross for drawing; outside it, an arrow.
        QCOMPARE(window->cursor().shape(), Qt::CrossCursor);
        move(window, QPoint(600, 600), Qt::NoButton);
        QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);
        move(window, QPoint(150, 150), Qt::NoButton);
        // Half-way through the stroke, and after it.
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(150, 150));
        // The move overshoots to (320, 260) and then comes back, so the mid-stroke display check
        // shows whether the longer preview left traces.
        move(window, QPoint(320, 260), Qt::LeftButton);
        move(window, QPoint(250, 200), Qt::LeftButton);
        QTRY_VERIFY(displayMatchesFullRepaint(window));
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(250, 200));
        // The release commits the stroke as a second snapshot after the original.
        QCOMPARE(window->snapshotCount(), 2);
        QTRY_VERIFY(displayMatchesFullRepaint(window));
        const qreal ratio = window->currentImage().devicePixelRatio();
        // onStroke is in logical pixels; multiplied by the image's ratio, it addresses the device
        // pixel.
        QVERIFY(redStroke(window->currentImage().toImage().pixel(onStroke * ratio)));
        QCOMPARE(window->selection(), QRect(100, 100, 300, 200)); // drawing leaves the selection alone

        // A second shape in another colour and width.
        window->form().colorPicker->setCurrentColor(Qt::blue);
        // Colour and width are set through the panel's picker and combo box, and the window
        // reports them back through penColor and penWidth.
        window->form().comboBox_2->setCurrentIndex(3);
        QCOMPARE(window->penColor(), QColor(Qt::blue));
        QCOMPARE(window->penWidth(), 5);
        // Drawn with the same tool inside the selection, this shape becomes the third snapshot.
        drag(window, QPoint(300, 250), QPoint(350, 280));
        QCOMPARE(window->snapshotCount(), 3);

        QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(window->snapshotCount(), 2);
        QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(window->snapshotCount(), 1);
        QCOMPARE(window->currentImage().toImage(), m_picture.toImage());
        // A third undo stops at the original, because the first snapshot is never removed.
        QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(window->snapshotCount(), 1);
        QCOMPARE(window->currentImage().toImage(), m_picture.toImage());

        // Choosing the tool again closes the options panel.
        QTest::mouseClick(button(*window, toolButton.toLatin1().constData()), Qt::LeftButton);
        // Clicking the chosen tool's button a second time closes its panel.
        QVERIFY(!window->form().drawwidget->isVisible());
    }

    void finishGivesTheSelection_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("finish button") << false;
        QTest::newRow("double click inside") << true;
    }

    void finishGivesTheSelection()
    {
        QFETCH(bool, doubleClick);
        shootwidget *window = startCapture();
        QVERIFY(window);
        QSignalSpy finished(window, &shootwidget::finishShotPixmap);
        QSignalSpy cancelled(window, &shootwidget::cancelScreenShot);
        const QRect selection(10, 40, 100, 50);
        // Dragged from (10, 40) to (110, 90), which gives the 100 by 50 selection.
        drag(window, selection.topLeft(), selection.topLeft() + QPoint(100, 50));
        QCOMPARE(window->selection(), selection);

        if (doubleClick)
            QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(50, 60));
        else
            QTest::mouseClick(button(*window, "finishButton"), Qt::LeftButton);

        // Finishing also emits cancelScreenShot once, as saving does. Afterwards the selection is
        // cleared and only the first snapshot is left.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(cancelled.count(), 1);
        // The pixmap is the first argument of the first emission; it is converted and given ratio
        // 1 so it can be compared with expectedCrop.
        QImage image = finished.first().first().value<QPixmap>().toImage().convertToFormat(QImage::Format_RGB32);
        image.setDevicePixelRatio(1);
        QCOMPARE(image, expectedCrop(selection));
        QVERIFY(window->selection().isNull());
        QCOMPARE(window->snapshotCount(), 1);
    }

    void cancel_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << QStringLiteral("escape");
        QTest::newRow("Escape with the options panel open") << QStringLiteral("escape-panel");
        QTest::newRow("cancel button") << QStringLiteral("button");
    }

    void cancel()
    {
        QFETCH(QString, how);
        shootwidget *window = startCapture();
        QVERIFY(window);
        QSignalSpy finished(window, &shootwidget::finishShotPixmap);
        QSignalSpy cancelled(window, &shootwidget::cancelScreenShot);
        drag(window, QPoint(100, 100), QPoint(300, 200));
        // With the rectangle tool's panel open, a single Escape still cancels the whole capture
        // instead of only closing the panel.
        if (how == QLatin1String("escape-panel")) {
            QTest::mouseClick(button(*window, "draweRect"), Qt::LeftButton);
            QVERIFY(window->form().drawwidget->isVisible());
        }
        // pushButton is the cancel button's object name.
        if (how == QLatin1String("button"))
            QTest::mouseClick(button(*window, "pushButton"), Qt::LeftButton);
        else
            QTest::keyClick(window, Qt::Key_Escape);
        // Every way out emits cancelScreenShot once and never finishShotPixmap, and resets both
        // the selection and the tool.
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(finished.count(), 0);
        QVERIFY(window->selection().isNull());
        QCOMPARE(window->tool(), int(shootwidget::NoTool));
    }

    void rightClick()
    {
        shootwidget *window = startCapture();
        QVERIFY(window);
        drag(window, QPoint(100, 100), QPoint(300, 200));
        // A right click inside the selection keeps it; one outside, at (500, 500), clears it and
        // hides the tool bar without ending the capture.
        QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, QPoint(150, 150));
        QCOMPARE(window->selection(), QRect(100, 100, 200, 100));
        QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, QPoint(500, 500));
        QVERIFY(window->selection().isNull());
        QVERIFY(!window->form().toolswidget->isVisible());
        QVERIFY(window->isVisible());
    }

    // The reset hides the tool bar only: an options panel that was open
    // comes back open with the tool bar of the next selection.
    void rightClickKeepsTheOptionsPanelOpen()
    {
        shootwidget *window = startCapture();
        QVERIFY(window);
        drag(window, QPoint(100, 100), QPoint(300, 200));
        QTest::mouseClick(button(*window, "draweEllipse"), Qt::LeftButton);
        QVERIFY(window->form().drawwidget->isVisible());
        QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, QPoint(500, 500));
        QVERIFY(window->selection().isNull());
        QVERIFY(!window->form().toolswidget->isVisible());
        // The tool is reset even though its panel stays open.
        QCOMPARE(window->tool(), int(shootwidget::NoTool));

        drag(window, QPoint(400, 300), QPoint(600, 400));
        QCOMPARE(window->selection(), QRect(400, 300, 200, 100));
        QVERIFY(window->form().toolswidget->isVisible());
        QVERIFY(window->form().drawwidget->isVisible());
    }

    void save()
    {
        shootwidget *window = startCapture();
        QVERIFY(window);
        QSignalSpy cancelled(window, &shootwidget::cancelScreenShot);
        const QRect selection(200, 100, 64, 48);
        // Dragged to a 64 by 48 selection at (200, 100).
        drag(window, selection.topLeft(), selection.topLeft() + QPoint(64, 48));

        // Cancelled dialog: the capture stays as it was.
        ImageSaveDialog::queueAnswer(QString());
        // An empty answer means the dialog was dismissed: no signal is emitted, and the selection
        // is kept for another try.
        QTest::mouseClick(button(*window, "saveButton"), Qt::LeftButton);
        QCOMPARE(cancelled.count(), 0);
        QCOMPARE(window->selection(), selection);

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("shot.png"));
        ImageSaveDialog::queueAnswer(path);
        QTest::mouseClick(button(*window, "saveButton"), Qt::LeftButton);
        // A successful save ends the capture through cancelScreenShot and shows no message box,
        // and the file holds exactly the crop.
        QCOMPARE(cancelled.count(), 1);
        QVERIFY(MessageBox::shownBoxes().isEmpty());
        QImage saved(path);
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), expectedCrop(selection));
        QVERIFY(window->selection().isNull());

        // The name offered: the desktop, "KHScreenshot", the date and time, ".png".
        const QStringList asked = ImageSaveDialog::askedPaths();
        // Both clicks opened the dialog, so two paths were asked for. The first offer is the
        // desktop folder, then the prefix, fourteen digits and the .png suffix.
        QCOMPARE(asked.size(), 2);
        const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        const QRegularExpression name(QLatin1String("^") + QRegularExpression::escape(desktop) +
                                      QLatin1String("/KHScreenshot\\d{14}\\.png$"));
        QVERIFY2(name.match(asked.first()).hasMatch(), qPrintable(asked.first()));
    }

    void failedSaveStillEndsTheCapture_data()
    {
        QTest::addColumn<QString>("relativePath");
        QTest::newRow("folder does not exist") << QStringLiteral("missing/sub/shot.png");
        QTest::newRow("path is a folder") << QStringLiteral("taken.png");
        QTest::newRow("unknown image type") << QStringLiteral("shot.notanimage");
    }

    void failedSaveStillEndsTheCapture()
    {
        QFETCH(QString, relativePath);
        QTemporaryDir folder;
        // Makes the folder that the "path is a folder" row then tries to save onto.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("taken.png")));
        const QString path = folder.filePath(relativePath);

        shootwidget *window = startCapture();
        QVERIFY(window);
        QSignalSpy cancelled(window, &shootwidget::cancelScreenShot);
        drag(window, QPoint(10, 10), QPoint(50, 50));
        ImageSaveDialog::queueAnswer(path);
        // The error box is answered Ok in advance so that it does not block.
        MessageBox::queueAnswer(QMessageBox::Ok);
        QTest::mouseClick(button(*window, "saveButton"), Qt::LeftButton);

        // shownBoxes records each box as its title and text joined by '|', and the path in the
        // text uses native separators.
        QCOMPARE(MessageBox::shownBoxes(),
                 QStringList{QStringLiteral("Save Error|The image could not be saved to \"%1\".")
                                 .arg(QDir::toNativeSeparators(path))});
        // Even a failed save ends the capture, and no file is written.
        QCOMPARE(cancelled.count(), 1);
        QVERIFY(window->selection().isNull());
        QVERIFY(!QFileInfo(path).isFile());
    }

    void captureAcrossScreens()
    {
        // Built with the screen source and the session bus connection. start creates one capture
        // window per screen, each covering its own screen.
        ScreenCapture capture(ScreenCapture::Source::Screen, QDBusConnection::sessionBus());
        QSignalSpy finished(&capture, &ScreenCapture::finished);
        capture.start();
        QVERIFY(capture.isCapturing());
        const QList<shootwidget *> windows = capture.windows();
        QCOMPARE(windows.size(), QGuiApplication::screens().size());
        for (shootwidget *window : windows) {
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QCOMPARE(window->geometry(), window->captureScreen()->geometry());
        }

        // A second start while capturing leaves the capture as it is.
        shootwidget *window = windows.first();
        drag(window, QPoint(20, 20), QPoint(120, 70));
        // The second start keeps the 100 by 50 selection at (20, 20) and the same windows.
        capture.start();
        QCOMPARE(window->selection(), QRect(20, 20, 100, 50));
        QCOMPARE(capture.windows(), windows);

        QTest::mouseClick(button(*window, "finishButton"), Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
        // The finished picture is the selection in device pixels: 100 by 50 times the window's
        // truncated ratio, so 200 by 100 at ratio 2.
        QCOMPARE(finished.first().first().value<QPixmap>().size(), QSize(100, 50) * window->pixelRatio());
        QVERIFY(!capture.isCapturing());
        // Finishing on one screen hides every window and frees every grab.
        for (shootwidget *each : windows) {
            QVERIFY(!each->isVisible());
            QVERIFY(each->grabbedImage().isNull());
        }

        // The windows are reused, and a cancel ends the capture too.
        capture.start();
        // Restarting shows the same windows again with a cleared selection, and Escape on one of
        // them then ends the whole capture.
        QCOMPARE(capture.windows(), windows);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->selection().isNull());
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!capture.isCapturing());
        QVERIFY(!window->isVisible());
    }

    // Closed by the window manager or minimised, a capture window ends the
    // capture as Escape does, and the next capture starts as usual.
    void closedOrMinimisedEndsTheCapture_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("closed") << QStringLiteral("close");
        QTest::newRow("minimised") << QStringLiteral("minimise");
    }

    void closedOrMinimisedEndsTheCapture()
    {
        QFETCH(QString, how);
        ScreenCapture capture(ScreenCapture::Source::Screen, QDBusConnection::sessionBus());
        QSignalSpy finished(&capture, &ScreenCapture::finished);
        capture.start();
        const QList<shootwidget *> windows = capture.windows();
        shootwidget *window = windows.first();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        drag(window, QPoint(20, 20), QPoint(120, 70));

        if (how == QLatin1String("close")) {
            // What a window manager's close (Alt+F4) arrives as.
            QCloseEvent close;
            QApplication::sendEvent(window->windowHandle(), &close);
        } else {
            // QTRY_VERIFY below polls for the capture to stop by either route, and neither route
            // yields a finished picture.
            window->showMinimized();
        }
        QTRY_VERIFY(!capture.isCapturing());
        for (shootwidget *each : windows)
            QVERIFY(!each->isVisible());
        QCOMPARE(finished.count(), 0);

        capture.start();
        QVERIFY(capture.isCapturing());
        QCOMPARE(capture.windows(), windows);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(QTest::qWaitForWindowActive(window));
        // The restarted window is shown normally, not left minimised, and has no selection.
        QVERIFY(!(window->windowState() & Qt::WindowMinimized));
        QVERIFY(window->selection().isNull());
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!capture.isCapturing());
    }
};

KH_TEST_MAIN(TestShootWidget)
#include "tst_shootwidget.moc"
