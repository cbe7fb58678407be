#pragma once

#include <QIcon>
#include <QPointer>
#include <QTabWidget>
#include <QUrl>
#include <QWebEnginePage>

class BaseWindow;
class WebView;

// The main window's pages in tabs. Only the current tab's signals are passed
// on, so the window never has to know about the tabs in the background.
class TabWidget : public QTabWidget
{
    Q_OBJECT

public:
    TabWidget(BaseWindow *window, QWidget *parent);

    WebView *currentWebView() const;
    WebView *webView(int index) const;

signals:
    void linkHovered(const QString &link);
    void loadProgress(int progress);
    void titleChanged(const QString &title);
    void urlChanged(const QUrl &url);
    void iconChanged(const QIcon &icon);
    void webActionEnabledChanged(QWebEnginePage::WebAction action, bool enabled);

public slots:
    void setUrl(const QUrl &url);
    void triggerWebPageAction(QWebEnginePage::WebAction action);
    WebView *createTab(bool makeCurrent = true);
    WebView *createTabFromUrl();
    void nextTab();
    void previousTab();
    void closeTab(int index);
    void switchTab();

private slots:
    void handleCurrentChanged(int index);
    void handleContextMenuRequested(const QPoint &pos);
    void cloneTab(int index);
    void closeOtherTabs(int index);
    void reloadAllTabs();
    void reloadTab(int index);

private:
    WebView *addViewTab(bool makeCurrent);
    void setupView(WebView *view);
    bool isCurrent(WebView *view) const;

    QPointer<BaseWindow> m_window;
};
