#pragma once

#include <QHash>
#include <QMenu>
#include <QPointer>

class BaseWindow;
class QMenuBar;
class WebView;

// The History menu: home, back and forward in the owning window's current view.
class HistoryMenu : public QMenu
{
    Q_OBJECT

public:
    explicit HistoryMenu(QWidget *parent = nullptr);

    void setOwnerWindow(BaseWindow *window) { m_window = window; }

private slots:
    void goBack();
    void goForward();
    void loadHomeUrl();
    void aboutToShow();
    void aboutToHide();

private:
    WebView *currentView() const;

    QPointer<BaseWindow> m_window;
    QAction *m_back = nullptr;
    QAction *m_forward = nullptr;
};

// Every command of a window: the menu bar (File, Edit, View, History,
// Feature, Help) and the tray menu. All actions are also added to the window,
// so their shortcuts keep working while the menu bar is hidden.
class SuperMainMenu : public QMenu
{
    Q_OBJECT

public:
    SuperMainMenu(BaseWindow *window, QWidget *parent);

    // Builds the six menus of the menu bar.
    void createMenus();
    // Builds one more tray menu; its entries replace the Help menu's entries
    // of the same key in the key table.
    QMenu *createTrayMenu();
    // Adds the six menus to the bar (in menu bar order) and every action to
    // the owning window.
    void attachToMenuBar(QMenuBar *menuBar);

    BaseWindow *ownerWindow() const { return m_window; }
    void setOwnerWindow(BaseWindow *window);
    QList<QMenu *> menus() const;
    QAction *action(const QString &key) const { return m_actions.value(key); }
    QStringList actionKeys() const { return m_actions.keys(); }

private slots:
    void aboutToShowEditMenu();
    void aboutToShowViewMenu();
    void aboutToShowFeatureMenu();
    void addActionsToWindow();
    void editUndo();
    void editRedo();
    void editCut();
    void editCopy();
    void editPaste();
    void editPasteStyle();
    void editSelectAll();
    void findInPage();
    void checkSpelling();
    void stop();
    void reload();
    void zoomIn();
    void zoomOut();
    void zoomReset();
    void fullScreen();
    void showDownload();
    void doScreenShortCut();
    void quickAction();
    void doPasswordManager();
    void exitApp();
    void openChangeLog();
    void showSetting();
    void checkVersion();
    void networkTest();
    void openHelpSite();
    void saveDiagnosticReport();
    void hideMenubar();
    void inspectElement();

private:
    using Slot = void (SuperMainMenu::*)();
    QAction *addEntry(QMenu *menu, const QString &key, const QString &text, const QKeySequence &shortcut, Slot slot,
                      const QIcon &icon = QIcon());
    WebView *currentView() const;

    QHash<QString, QAction *> m_actions;
    QPointer<BaseWindow> m_window;
    QMenu *m_fileMenu = nullptr;
    QMenu *m_editMenu = nullptr;
    QMenu *m_viewMenu = nullptr;
    HistoryMenu *m_historyMenu = nullptr;
    QMenu *m_featureMenu = nullptr;
    QMenu *m_helpMenu = nullptr;
    QMenu *m_trayMenu = nullptr;
};
