#pragma once

#include <QHash>
#include <QMenu>
#include <QPointer>

class TabWidget;

// The five commands behind the browser toolbar's "Main Menu" button.
class MainMenu : public QMenu
{
    Q_OBJECT

public:
    MainMenu(TabWidget *tabWidget, QWidget *parent);

    // Adds the five actions, in order, to the given menu.
    void addActionsTo(QMenu *menu) const;
    QAction *action(const QString &key) const { return m_actions.value(key); }

private slots:
    void newTab();
    void showPreferencesManager();
    void showDownloadManager();
    void checkVersion();
    void closeTab();

private:
    QPointer<TabWidget> m_tabWidget;
    QHash<QString, QAction *> m_actions;
    QMenu *m_fileMenu = nullptr;
};
