#pragma once

#include "pageserver.h"
#include "settings/settings.h"
#include "shell/basewindow.h"
#include "shell/supermainmenu.h"
#include "shell/tabwidget.h"
#include "shell/webpage.h"
#include "shell/webprofile.h"
#include "shell/webview.h"

#include <QSettings>
#include <QUrl>
#include <QWebEngineProfile>

// A window that hosts either one view or a tab widget and only counts what
// "quit" would do, so a test never ends the application.
class TestWindow : public BaseWindow
{
public:
    WebView *currentWebView() const override { return tabs ? tabs->currentWebView() : view; }
    void loadHomePage() override
    {
        if (WebView *current = currentWebView())
            current->load(QUrl(homePageUrl()));
    }
    SuperMainMenu *superMainMenu() const override { return menu; }
    bool hasTabs() const override { return tabs != nullptr; }
    void exitApp() override { ++exitCount; }

    // One view of the normal profile as the window's content.
    void addView()
    {
        view = new WebView(this, this);
        view->setPage(new WebPage(WebProfile::instance(), view));
        setCentralWidget(view);
    }
    // The window's menus, in its menu bar.
    void addMenus()
    {
        menu = new SuperMainMenu(this, this);
        menu->createMenus();
        menu->attachToMenuBar(menuBar());
    }

    WebView *view = nullptr;
    TabWidget *tabs = nullptr;
    SuperMainMenu *menu = nullptr;
    int exitCount = 0;
};

// Serves a tiny page titled after its path for every GET, so that views load
// real pages quickly and every address shows where it came from. With a
// port the test environment held, it listens there.
class LocalPages : public PageServer
{
public:
    explicit LocalPages(int reservedPort = 0)
    {
        setFallback([](const QString &target) -> QByteArray {
            return "<html><head><title>" + target.toHtmlEscaped().toUtf8() +
                   "</title></head><body><p>page</p></body></html>";
        });
        start(reservedPort);
    }
    QString base() const { return baseUrl(); }
    QUrl url(const QString &path) const { return QUrl(baseUrl() + path); }
};

inline void clearSettings()
{
    QSettings(QStringLiteral("kestrelhub"), QStringLiteral("kestrelhub")).clear();
}
