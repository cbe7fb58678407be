#pragma once

#include "screenshot/capturegeometry.h"
#include "screenshot/screenshotform.h"

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QVector>
#include <QWidget>

class QScreen;

// One full-screen capture window per screen: shows the frozen screen dimmed,
// lets the user select a region, move and resize it, draw on it, and then
// finish (the region goes out as a picture), save it or cancel.
class shootwidget : public QWidget
{
    Q_OBJECT

public:
    enum Mode { Idle = 0, Selecting = 1, Moving = 2, Resizing = 3, Drawing = 4 };
    enum Tool { NoTool = 0, LineTool = 2, EllipseTool = 3, RectangleTool = 4 };

    explicit shootwidget(QScreen *screen, QWidget *parent = nullptr);
    ~shootwidget() override;

    // Freezes this window's screen and shows it; false when the screen is
    // gone or could not be read (the window then stays hidden).
    bool beginCapture();
    // The same with a picture of the screen taken elsewhere; crops use the
    // screen's pixel ratio, truncated to a whole number.
    bool beginCapture(const QPixmap &screenImage);
    // A picture at its own scale (the desktop portal's): `pixelRatio`
    // picture pixels for each pixel of the window.
    bool beginCapture(const QPixmap &picture, qreal pixelRatio);

    // Hides the window and lets go of everything a capture holds: the
    // pictures, and the native window with its screen-sized back buffer.
    void endCapture();

    QScreen *captureScreen() const { return m_screen; }
    QRect selection() const { return m_selection; }
    int mode() const { return m_mode; }
    qreal pixelRatio() const { return m_pixelRatio; }
    QPixmap grabbedImage() const { return m_grabbed; }
    QPixmap currentImage() const;
    int snapshotCount() const { return m_snapshots.size(); }
    // The current image cut to the selection: what finishing and saving give.
    QPixmap selectionImage() const;
    QColor penColor() const { return m_penColor; }
    int penWidth() const { return m_penWidth; }
    int tool() const { return m_tool; }
    const ScreenshotForm &form() const { return m_form; }

signals:
    void finishShotPixmap(const QPixmap &pixmap);
    void cancelScreenShot();

public slots:
    void shootScreen();
    void cacnelScreen();
    void saveScreenshot();
    void initToolsWidget();
    void sizeCurrentIndex(int index);
    void undo();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void reset();
    void chooseTool(int tool);
    void placeToolBar();
    void setHoverCursor(const QPoint &pos);
    QRect gestureSelection() const;
    QPoint onScreen(const QPoint &point) const;
    QRegion shapeRegion() const;
    QRect labelRect(const QRect &selection);
    void updateChange(const QRect &oldSelection, const QRegion &oldShape);
    bool drawingInProgress() const;
    void drawShape(QPainter &painter) const;
    void pushSnapshot(const QPixmap &image);
    void releaseImages();

    QPointer<QScreen> m_screen;
    QSize m_screenSize;
    qreal m_pixelRatio = 1;
    QPixmap m_grabbed;
    QVector<QPixmap> m_snapshots;
    // The current image dimmed once, so a repaint is two copies, not a blend.
    QPixmap m_dimmed;
    QRect m_selection;
    QRect m_savedSelection;
    std::array<QRect, 8> m_handles{};
    int m_mode = Idle;
    int m_handle = CaptureGeometry::NoHandle;
    QPoint m_start;
    QPoint m_current;
    bool m_buttonDown = false;
    int m_tool = NoTool;
    bool m_drawEnabled = false;
    QColor m_penColor = Qt::red;
    int m_penWidth = 2;
    QSize m_labelSize = CaptureGeometry::SizeLabelSize;
    ScreenshotForm m_form;
};
