#pragma once

#include <QCoreApplication>

class QColorDialog;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// The capture window's tool bar: drawing tools, save, cancel and finish, and
// the drawing-options panel with the colour picker and the pen width.
class ScreenshotForm
{
    Q_DECLARE_TR_FUNCTIONS(screenshot)

public:
    // Builds the widgets as children of `parent`, which takes the object
    // name "screenshot".
    void setupUi(QWidget *parent);

    QWidget *toolswidget = nullptr;
    QWidget *buttonswidget = nullptr;
    QPushButton *draweRect = nullptr;
    QPushButton *draweEllipse = nullptr;
    QPushButton *drawLine = nullptr;
    QFrame *line = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *pushButton = nullptr;
    QPushButton *finishButton = nullptr;
    QWidget *drawwidget = nullptr;
    QColorDialog *colorPicker = nullptr;
    QLabel *sizelable = nullptr;
    QComboBox *comboBox_2 = nullptr;
};
