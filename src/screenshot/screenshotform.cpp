/*
 * Builds the capture window's tool bar in code, with fixed geometry, into the public pointers that
 * shootwidget later connects. toolswidget holds a 30-pixel button row and, below it, a drawing
 * panel that starts hidden; the panel embeds a QColorDialog as a plain child widget with the size
 * label and pen-width combo box laid over it. Stylesheets select widgets by object name, so each
 * name is set before its style.
 */
#include "screenshot/screenshotform.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace
{

// The #buttonswidget selector styles only that widget, not the buttons inside it, which stay
// transparent.
constexpr char ButtonsStyle[] = "QWidget#buttonswidget { background-color: rgb(255,255,255); border:2px groove "
                                "white;border-radius:5px;}\nQPushButton { background-color: transparent; }";
constexpr char ButtonStyle[] = "QPushButton { background-color: transparent; }";
constexpr char DrawStyle[] =
    "QWidget#drawwidget { background-color: rgb(255,255,255); border:2px groove white;border-radius:5px;}\n";
constexpr char ComboStyleFile[] = ":/style/win/combobox.qss";
constexpr QSize IconSize{24, 24};

// Height 30 matches the button row; NoFocus keeps a click from taking keyboard focus away from the
// capture window.
QPushButton *toolButton(QWidget *parent, const char *name, int x, int width, const char *icon)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(x, 0, width, 30);
    button->setFlat(true);
    button->setStyleSheet(QLatin1String(ButtonStyle));
    button->setIcon(QIcon(QLatin1String(icon)));
    button->setIconSize(IconSize);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QString comboStyle()
{
    QFile file{QLatin1String(ComboStyleFile)};
    // A missing resource gives an empty string, which leaves the combo box unstyled.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Compiled into the static core library, so its resources are registered by hand.
static void initScreenshotResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, hence this file-scope function outside
    // the anonymous one.
    Q_INIT_RESOURCE(screenshot);
}

void ScreenshotForm::setupUi(QWidget *parent)
{
    initScreenshotResources();
    parent->setObjectName(QStringLiteral("screenshot"));

    toolswidget = new QWidget(parent);
    toolswidget->setObjectName(QStringLiteral("toolswidget"));
    toolswidget->setGeometry(70, 130, 241, 211);

    buttonswidget = new QWidget(toolswidget);
    buttonswidget->setObjectName(QStringLiteral("buttonswidget"));
    buttonswidget->setGeometry(0, 0, 241, 30);
    // Without this attribute a plain QWidget does not paint its stylesheet background.
    buttonswidget->setAttribute(Qt::WA_StyledBackground);
    buttonswidget->setStyleSheet(QLatin1String(ButtonsStyle));

    // Buttons laid out across the 241-pixel row at x 0, 38 and 75, a separator at 114, then 120,
    // 161 and 200.
    draweRect = toolButton(buttonswidget, "draweRect", 0, 37, ":/images/screenshot/rectangle_stroked_48px.png");
    draweEllipse = toolButton(buttonswidget, "draweEllipse", 38, 36, ":/images/screenshot/ellipse_stroked_48px.png");
    drawLine = toolButton(buttonswidget, "drawLine", 75, 37, ":/images/screenshot/line_blue_48px.png");
    line = new QFrame(buttonswidget);
    line->setObjectName(QStringLiteral("line"));
    line->setGeometry(114, 5, 3, 20);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    saveButton = toolButton(buttonswidget, "saveButton", 120, 37, ":/images/screenshot/save_48px.png");
    pushButton = toolButton(buttonswidget, "pushButton", 161, 36, ":/images/screenshot/delete_sign_48px.png");
    finishButton = toolButton(buttonswidget, "finishButton", 200, 37, ":/images/screenshot/checkmark_48px.png");
    saveButton->setToolTip(tr("Save"));
    pushButton->setToolTip(tr("Cancel"));
    finishButton->setToolTip(tr("Finish"));
    draweRect->setToolTip(tr("Rectangle"));
    draweEllipse->setToolTip(tr("Ellipse"));
    drawLine->setToolTip(tr("Line"));

    drawwidget = new QWidget(toolswidget);
    drawwidget->setObjectName(QStringLiteral("drawwidget"));
    // 180 pixels high, from just below the button row to the bottom of toolswidget.
    drawwidget->setGeometry(0, 31, 241, 211 - 31);
    drawwidget->setAttribute(Qt::WA_StyledBackground);
    drawwidget->setStyleSheet(QLatin1String(DrawStyle));
    // Shown and hidden by chooseTool each time a drawing tool is clicked.
    drawwidget->hide();

    colorPicker = new QColorDialog(drawwidget);
    colorPicker->setObjectName(QStringLiteral("colorPicker"));
    // Qt::Widget embeds the dialog in drawwidget instead of opening a window of its own; NoButtons
    // drops its OK and Cancel buttons.
    colorPicker->setWindowFlags(Qt::Widget);
    colorPicker->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    colorPicker->setCurrentColor(Qt::red);
    colorPicker->move(1, 1);

    // Parented to the colour dialog so that it sits at a fixed place over it.
    sizelable = new QLabel(colorPicker);
    sizelable->setObjectName(QStringLiteral("sizelable"));
    sizelable->setText(tr("Size:"));
    sizelable->move(87, 3);

    comboBox_2 = new QComboBox(colorPicker);
    comboBox_2->setObjectName(QStringLiteral("comboBox_2"));
    comboBox_2->move(120, 5);
    // Its pen-width items are added later by shootwidget.
    comboBox_2->setStyleSheet(comboStyle());
}
