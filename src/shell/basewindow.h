#pragma once

#include <QMainWindow>

class SuperMainMenu;
class WebView;

// What the main window and the pop-up window have in common: the current
// view, the home page, full screen, and what "quit" means for the window.
class BaseWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit BaseWindow(QWidget *parent = nullptr);

    virtual WebView *currentWebView() const = 0;
    virtual void loadHomePage() = 0;
    virtual SuperMainMenu *superMainMenu() const = 0;

    bool isPopupWindow() const { return m_isPopup; }
    // Whether the window was built with tabs; fixed for its life, whatever
    // the settings say later.
    virtual bool hasTabs() const { return false; }
    // Back to the state saved when full screen began, with the menu bar as
    // the user wants it.
    void leaveFullScreen();
    // Shows or hides the menu bar as the setting says.
    void applyMenuBarSetting();

public slots:
    virtual void exitApp() {}
    virtual void setFullScreenMode(bool full);

protected:
    bool m_isPopup = false;
    Qt::WindowStates m_savedWindowState;
};
