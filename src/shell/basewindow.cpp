/*
 * Full-screen switching for both windows: the state before full screen is saved on entry, so
 * leaving restores it, with the menu bar following the setting.
 */
#include "shell/basewindow.h"

#include "settings/settings.h"

#include <QMenuBar>

BaseWindow::BaseWindow(QWidget *parent) : QMainWindow(parent) {}

void BaseWindow::setFullScreenMode(bool full)
{
    if (full) {
        m_savedWindowState = windowState();
        showFullScreen();
        menuBar()->hide();
    } else {
        leaveFullScreen();
    }
}

void BaseWindow::leaveFullScreen()
{
    setWindowState(m_savedWindowState);
    applyMenuBarSetting();
}

void BaseWindow::applyMenuBarSetting()
{
    menuBar()->setVisible(readBool(Keys::MenuBarIsShown));
}
