/*
 * One full-screen capture window per screen: it shows a dimmed copy of the screen picture, lets
 * the user drag a selection, move it or resize it by its handles, draw rectangles, ellipses and
 * lines on it, then finish, save or cancel. The picture is a stack of snapshots whose last entry
 * is current; each drawn shape pushes a copy, undo pops one, and m_dimmed is rebuilt each time.
 * The mouse handlers run a mode machine set on press, followed on move and settled on release,
 * repainting only changed regions. Finish, save and cancel all emit cancelScreenShot, and hiding
 * frees the images.
 */
#include "screenshot/shootwidget.h"

#include "app/messagebox.h"
#include "screenshot/imagesavedialog.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWindow>
#include <QtMath>

using namespace CaptureGeometry;

namespace
{

const QColor DimColour(0, 0, 0, 100);
const QColor HandleColour(0, 0, 255, 255);
constexpr int BorderWidth = 2;
constexpr int MinPenWidth = 2;
constexpr int MaxPenWidth = 10;

// Fills in logical units: a 3840x2160 pixmap with ratio 2 is 1920x1080 to the painter, which still
// covers every pixel.
QPixmap dimmedCopy(const QPixmap &image)
{
    if (image.isNull())
        return {};
    QPixmap dimmed = image.copy();
    QPainter painter(&dimmed);
    painter.fillRect(QRect(QPoint(), dimmed.size() / dimmed.devicePixelRatio()), DimColour);
    return dimmed;
}

// For example 2.0 gives 2, 1.5 gives 1, and 0.75 gives 1.
int truncatedRatio(const QScreen *screen)
{
    // Whole multiples only; a ratio below 1 would empty every crop.
    return qMax(1, int(screen->devicePixelRatio()));
}

} // namespace

shootwidget::shootwidget(QScreen *screen, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint), m_screen(screen)
{
    setWindowTitle(tr("Screen Capture"));
    // paintEvent paints the whole window itself, so Qt skips clearing the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a pressed button arrive too, for the hover cursor.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    if (screen) {
        m_screenSize = screen->geometry().size();
        m_pixelRatio = truncatedRatio(screen);
    }

    // The form's pointers are null until setupUi, and initToolsWidget needs them.
    m_form.setupUi(this);
    m_form.toolswidget->hide();
    initToolsWidget();

    auto *undoKey = new QShortcut(QKeySequence(Qt::CTRL + Qt::Key_Z), this);
    connect(undoKey, &QShortcut::activated, this, &shootwidget::undo);
    auto *cancelKey = new QShortcut(QKeySequence::Cancel, m_form.drawwidget);
    cancelKey->setContext(Qt::WindowShortcut);
    connect(cancelKey, &QShortcut::activated, this, &shootwidget::cacnelScreen);

    // With no picture yet the stack holds one null snapshot, and paintEvent fills black.
    reset();
}

shootwidget::~shootwidget() = default;

void shootwidget::initToolsWidget()
{
    // Items 2 to 10 with the width as data; connecting only after adding keeps the first item's
    // currentIndexChanged from reaching sizeCurrentIndex.
    for (int width = MinPenWidth; width <= MaxPenWidth; ++width)
        m_form.comboBox_2->addItem(QString::number(width), width);
    connect(m_form.comboBox_2, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &shootwidget::sizeCurrentIndex);
    connect(m_form.finishButton, &QPushButton::clicked, this, &shootwidget::shootScreen);
    connect(m_form.pushButton, &QPushButton::clicked, this, &shootwidget::cacnelScreen);
    connect(m_form.saveButton, &QPushButton::clicked, this, &shootwidget::saveScreenshot);
    connect(m_form.draweRect, &QPushButton::clicked, this, [this] { chooseTool(RectangleTool); });
    connect(m_form.draweEllipse, &QPushButton::clicked, this, [this] { chooseTool(EllipseTool); });
    connect(m_form.drawLine, &QPushButton::clicked, this, [this] { chooseTool(LineTool); });
    connect(m_form.colorPicker, &QColorDialog::currentColorChanged, this, [this](const QColor &colour) {
        if (colour.isValid())
            m_penColor = colour;
    });
}

void shootwidget::sizeCurrentIndex(int index)
{
    const QVariant width = m_form.comboBox_2->itemData(index);
    if (width.isValid())
        m_penWidth = width.toInt();
}

// Grabs its own screen now. Every overload returns false and changes nothing when the window has
// no screen; the last one also refuses a null picture or a ratio not above zero.
bool shootwidget::beginCapture()
{
    if (!m_screen)
        return false;
    return beginCapture(m_screen->grabWindow(0));
}

bool shootwidget::beginCapture(const QPixmap &screenImage)
{
    if (!m_screen)
        return false;
    return beginCapture(screenImage, truncatedRatio(m_screen));
}

bool shootwidget::beginCapture(const QPixmap &picture, qreal pixelRatio)
{
    if (!m_screen || picture.isNull() || pixelRatio <= 0)
        return false;
    // The screen may have changed its mode since the last capture.
    m_screenSize = m_screen->geometry().size();
    m_pixelRatio = pixelRatio;
    m_form.toolswidget->hide();
    m_form.drawwidget->hide();
    // Set before reset, which pushes m_grabbed as the first snapshot.
    m_grabbed = picture;
    reset();
    winId(); // a window ended before has no native window
    // The screen is set before setGeometry and showFullScreen, so the window goes full screen on
    // this screen.
    if (QWindow *handle = windowHandle())
        handle->setScreen(m_screen);
    setGeometry(m_screen->geometry());
    showFullScreen();
    raise();
    activateWindow();
    update();
    return true;
}

// hide runs hideEvent, which already frees the images; destroy then drops the native window, and
// the isHidden check skips that when a new capture has shown the window in the meantime.
void shootwidget::endCapture()
{
    hide();
    releaseImages();
    // Later: the capture usually ends inside an event of this very window.
    QTimer::singleShot(0, this, [this] {
        if (isHidden())
            destroy();
    });
}

// Clears every gesture, the selection and all drawn shapes; m_grabbed, the pen colour and the pen
// width stay.
void shootwidget::reset()
{
    m_labelSize = SizeLabelSize;
    m_mode = Idle;
    m_start = QPoint();
    m_current = QPoint();
    m_selection = QRect();
    m_savedSelection = QRect();
    m_handle = NoHandle;
    m_buttonDown = false;
    m_handles = {};
    m_tool = NoTool;
    m_drawEnabled = false;
    m_snapshots.clear();
    // Shared with the grabbed picture until the first shape is drawn on a copy.
    pushSnapshot(m_grabbed);
    setCursor(Qt::CrossCursor);
}

void shootwidget::pushSnapshot(const QPixmap &image)
{
    m_snapshots.append(image);
    m_dimmed = dimmedCopy(image);
}

void shootwidget::releaseImages()
{
    m_snapshots.clear();
    m_dimmed = QPixmap();
    m_grabbed = QPixmap();
    m_selection = QRect();
    m_handles = {};
}

QPixmap shootwidget::currentImage() const
{
    // Null only when nothing has been pushed since releaseImages.
    return m_snapshots.isEmpty() ? QPixmap() : m_snapshots.constLast();
}

QPixmap shootwidget::selectionImage() const
{
    const QPixmap current = currentImage();
    if (m_selection.isEmpty() || current.isNull())
        return {};
    // imageRect gets m_pixelRatio to turn the logical selection into the crop in the picture.
    return current.copy(imageRect(m_selection, m_pixelRatio));
}

void shootwidget::chooseTool(int tool)
{
    m_tool = tool;
    m_drawEnabled = true;
    // Each click toggles the panel, also when switching tool; m_drawEnabled stays set until reset,
    // so from then on a press draws instead of moving or resizing.
    m_form.drawwidget->setVisible(!m_form.drawwidget->isVisible());
}

void shootwidget::undo()
{
    // The first snapshot, the grabbed picture, is never removed.
    if (m_snapshots.size() <= 1)
        return;
    m_snapshots.removeLast();
    m_dimmed = dimmedCopy(m_snapshots.constLast());
    update();
}

bool shootwidget::drawingInProgress() const
{
    // The cursor is set only by reset and setHoverCursor, so a Drawing press made where another
    // cursor showed produces no shape, neither in the preview nor on release.
    return m_mode == Drawing && cursor().shape() == Qt::CrossCursor;
}

// The pointer leaves the window when dragged onto another screen; a
// selection beyond this one would show nothing there.
QPoint shootwidget::onScreen(const QPoint &point) const
{
    // For example on a 1920x1080 screen (2100, -5) becomes (1920, 0).
    return {qBound(0, point.x(), m_screenSize.width()), qBound(0, point.y(), m_screenSize.height())};
}

QRect shootwidget::gestureSelection() const
{
    switch (m_mode) {
    case Selecting:
        // Moving passes the raw offset with the screen size; selecting and resizing clamp the
        // pointer first.
        return spanRect(m_start, onScreen(m_current));
    case Moving:
        return movedSelection(m_savedSelection, m_current - m_start, m_screenSize);
    case Resizing:
        return resizedSelection(m_savedSelection, m_handle, onScreen(m_current));
    default:
        return m_selection;
    }
}

QRegion shootwidget::shapeRegion() const
{
    if (!drawingInProgress())
        return {};
    // A rectangle or an ellipse changes only along its outline.
    const int margin = m_penWidth + 2;
    const QRect box = spanRect(m_start, m_current);
    const QRegion outer(box.adjusted(-margin, -margin, margin, margin));
    switch (m_tool) {
    case RectangleTool:
        // A band 2 * margin wide around the outline.
        return outer - QRegion(box.adjusted(margin, margin, -margin, -margin));
    case EllipseTool: {
        // The largest rectangle inside an ellipse is its box shrunk by 1/sqrt(2).
        const int dx = qCeil(box.width() * (1 - M_SQRT1_2) / 2) + margin;
        const int dy = qCeil(box.height() * (1 - M_SQRT1_2) / 2) + margin;
        return outer - QRegion(box.adjusted(dx, dy, -dx, -dy));
    }
    case LineTool: {
        QPainterPath line(m_start);
        line.lineTo(m_current);
        QPainterPathStroker stroker;
        // Twice the margin, so the region reaches margin pixels on each side of the line; square
        // caps cover its ends.
        stroker.setWidth(2 * margin);
        stroker.setCapStyle(Qt::SquareCap);
        return QRegion(stroker.createStroke(line).toFillPolygon().toPolygon(), Qt::WindingFill);
    }
    default:
        // No tool: the whole box with its margin.
        return outer;
    }
}

// The label grows when its text is wider than the usual 64 pixels, so
// that four-digit sizes stay readable.
QRect shootwidget::labelRect(const QRect &selection)
{
    const int textWidth = fontMetrics().horizontalAdvance(sizeLabelText(selection.size())) + 4;
    m_labelSize.setWidth(qMax(SizeLabelSize.width(), textWidth));
    return QRect(sizeLabelRect(selection).topLeft(), m_labelSize);
}

// Repaints what a step of a gesture changed, not the whole screen: at
// 3840 x 2160 a full repaint misses the frame.
void shootwidget::updateChange(const QRect &oldSelection, const QRegion &oldShape)
{
    // The old and new shape outlines, both size labels and the selection's change all go into one
    // repaint.
    QRegion changed = oldShape + shapeRegion();
    if (!oldSelection.isNull())
        changed += labelRect(oldSelection);
    if (!m_selection.isNull())
        changed += labelRect(m_selection);
    const QPixmap current = currentImage();
    if (!current.isNull() && qFuzzyCompare(current.devicePixelRatio(), qreal(m_pixelRatio)))
        changed += selectionChange(oldSelection, m_selection);
    else // the inside is drawn scaled, so all of it changes when it moves
        changed += QRegion(selectionBounds(oldSelection)) + selectionBounds(m_selection);
    update(changed);
}

void shootwidget::drawShape(QPainter &painter) const
{
    switch (m_tool) {
    case LineTool:
        painter.drawLine(m_start, m_current);
        break;
    case EllipseTool:
        painter.drawEllipse(spanRect(m_start, m_current));
        break;
    case RectangleTool:
        painter.drawRect(spanRect(m_start, m_current));
        break;
    default:
        break;
    }
}

void shootwidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPixmap current = currentImage();
    if (current.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // The dimmed picture covers the whole window; the selection's inside is then drawn from the
    // undimmed current image.
    painter.drawPixmap(0, 0, m_dimmed);

    if (!m_selection.isNull()) {
        painter.setPen(QPen(Qt::blue, BorderWidth, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_selection);
        // A selection of zero width or height draws only its border.
        if (m_selection.width() > 0 && m_selection.height() > 0)
            painter.drawPixmap(m_selection, current, imageRect(m_selection, m_pixelRatio));
        for (const QRect &handle : m_handles)
            painter.fillRect(handle, HandleColour);

        const QRect label = labelRect(m_selection);
        painter.fillRect(label, Qt::black);
        painter.setPen(Qt::white);
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, sizeLabelText(m_selection.size()));
    }

    if (drawingInProgress()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_penColor, m_penWidth));
        painter.setBrush(Qt::NoBrush);
        drawShape(painter);
    }
}

void shootwidget::setHoverCursor(const QPoint &pos)
{
    const int handle = hitHandle(m_handles, pos);
    setCursor(hoverCursor(!m_selection.isNull(), m_drawEnabled, m_selection.contains(pos), handle));
}

void shootwidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_buttonDown = true;
    const QPoint pos = event->pos();
    // The order decides the gesture: with no selection a press starts one; with a tool chosen
    // every press draws, inside the selection or not; then inside moves, a handle resizes, and
    // elsewhere nothing starts. hitHandle's 0 means no handle.
    if (m_selection.isNull()) {
        m_mode = Selecting;
    } else if (m_drawEnabled) {
        m_mode = Drawing;
    } else if (m_selection.contains(pos)) {
        m_mode = Moving;
        m_savedSelection = m_selection;
    } else if (const int handle = hitHandle(m_handles, pos)) {
        m_handle = handle;
        m_mode = Resizing;
        m_savedSelection = m_selection;
    } else {
        m_mode = Idle;
        m_start = m_current = QPoint();
        return;
    }
    m_start = m_current = pos;
}

void shootwidget::mouseMoveEvent(QMouseEvent *event)
{
    // The tool bar hides during a drag unless a drawing tool is chosen.
    if (m_buttonDown && m_form.toolswidget->isVisible() && m_tool == NoTool)
        m_form.toolswidget->hide();
    // Taken before the change, so that updateChange can repaint both the old and the new areas.
    const QRect oldSelection = m_selection;
    const QRegion oldShape = shapeRegion();
    m_current = event->pos();
    if (!m_buttonDown) {
        setHoverCursor(m_current);
        return; // only the cursor changed
    }
    if (m_mode == Selecting || m_mode == Moving || m_mode == Resizing) {
        m_selection = gestureSelection();
        m_handles = handleRects(m_selection);
    }
    updateChange(oldSelection, oldShape);
}

void shootwidget::mouseReleaseEvent(QMouseEvent *event)
{
    // A right click outside the selection drops it and every drawn shape, back to the bare
    // picture; inside the selection it does nothing.
    if (event->button() == Qt::RightButton) {
        if (!m_selection.contains(event->pos())) {
            reset();
            m_form.toolswidget->hide();
            update();
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;

    m_buttonDown = false;
    const QRect oldSelection = m_selection;
    const QRegion oldShape = shapeRegion();
    m_current = event->pos();
    switch (m_mode) {
    case Selecting:
    case Moving:
    case Resizing:
        m_selection = gestureSelection();
        m_handles = handleRects(m_selection);
        updateChange(oldSelection, oldShape);
        break;
    case Drawing:
        if (cursor().shape() == Qt::CrossCursor) {
            // The shape goes onto a copy with the same pen as the preview, so undo can return to
            // the previous snapshot.
            QPixmap image = currentImage().copy();
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(m_penColor, m_penWidth));
            drawShape(painter);
            painter.end();
            pushSnapshot(image);
        }
        update();
        break;
    default:
        break;
    }
    // After any left release, even a press that started nothing, the tool bar is shown and placed
    // by the selection.
    m_mode = Idle;
    m_form.toolswidget->show();
    placeToolBar();
}

void shootwidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_selection.contains(event->pos()))
        shootScreen();
}

void shootwidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        cacnelScreen();
        return;
    }
    QWidget::keyPressEvent(event);
}

void shootwidget::hideEvent(QHideEvent *event)
{
    // A hidden capture window keeps no screen image: a 4K capture holds
    // several full-screen copies.
    releaseImages();
    QWidget::hideEvent(event);
}

// Closed by the window manager (Alt+F4) or minimised: the capture ends as
// with Escape, so that every capture window goes and the next one can start.
void shootwidget::closeEvent(QCloseEvent *event)
{
    event->ignore(); // the end of the capture hides the window
    cacnelScreen();
}

void shootwidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Later: whoever minimised the window may still show it afterwards.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        QMetaObject::invokeMethod(this, &shootwidget::cacnelScreen, Qt::QueuedConnection);
}

void shootwidget::placeToolBar()
{
    const QSize bar = m_form.toolswidget->size();
    QPoint pos = toolBarPosition(m_selection, bar, m_screenSize);
    // Near the left or right edge the bar would leave the screen with some
    // of its buttons.
    pos.setX(qBound(0, pos.x(), qMax(0, m_screenSize.width() - bar.width())));
    m_form.toolswidget->move(pos);
}

void shootwidget::shootScreen()
{
    if (m_selection.isEmpty())
        return;
    const QPixmap image = selectionImage();
    if (image.isNull())
        return;
    // The picture goes out before the cancel, since the cancel ends every capture window and frees
    // its images.
    emit finishShotPixmap(image);
    emit cancelScreenShot();
    reset();
    update();
}

void shootwidget::cacnelScreen()
{
    // ScreenCapture connects this to its cancel, which ends every capture window.
    emit cancelScreenShot();
    reset();
    update();
}

void shootwidget::saveScreenshot()
{
    // Nothing to save yet: the capture stays, as for finishing.
    if (m_selection.isEmpty())
        return;
    // An empty path is a cancelled dialog; the capture then stays.
    const QString path = ImageSaveDialog::getSavePath(this, ImageSaveDialog::proposedPath());
    if (path.isEmpty())
        return;
    // The format follows the file's suffix. A failed save still ends the capture, after the
    // warning.
    if (!selectionImage().save(path)) {
        MessageBox::warning(this, tr("Save Error"),
                            tr("The image could not be saved to \"%1\".").arg(QDir::toNativeSeparators(path)));
    }
    emit cancelScreenShot();
    reset();
    update();
}
