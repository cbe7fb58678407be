/*
 * Holds the window's web views as tabs and forwards each view's title, URL, progress, hover, icon
 * and web-action signals to the window only while that view is the current tab. When the current
 * tab changes, handleCurrentChanged replays the new tab's whole state, or a blank state when no
 * tab is left, so listeners need no per-tab bookkeeping. New tabs load the home page with the
 * shared web profile. Closing the last tab asks first and, when confirmed, asks the window to
 * exit.
 */
#include "shell/tabwidget.h"

#include "app/heaptrim.h"
#include "app/messagebox.h"
#include "settings/settings.h"
#include "shell/basewindow.h"
#include "shell/offlinepage.h"
#include "shell/webpage.h"
#include "shell/webprofile.h"
#include "shell/webview.h"

#include <QCursor>
#include <QMenu>
#include <QTabBar>
#include <QWebEngineProfile>

namespace {

constexpr char TabBarStyle[] = "QTabBar::close-button{image:url(:/images/toolbar/closetab.png);}";
constexpr char DefaultIcon[] = ":/images/toolbar/defaulticon.png";
constexpr char LoadingIcon[] = ":/images/toolbar/view-refresh.png";

QIcon iconOrDefault(const QIcon &icon)
{
    return icon.isNull() ? QIcon(QLatin1String(DefaultIcon)) : icon;
}

} // namespace

TabWidget::TabWidget(BaseWindow *window, QWidget *parent) : QTabWidget(parent), m_window(window)
{
    QTabBar *bar = tabBar();
    bar->setStyleSheet(QLatin1String(TabBarStyle));
    bar->setTabsClosable(true);
    bar->setMovable(true);
    // Removing the current tab selects the tab used before it rather than a neighbour.
    bar->setSelectionBehaviorOnRemove(QTabBar::SelectPreviousTab);
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    setDocumentMode(true);
    setElideMode(Qt::ElideRight);

    connect(bar, &QTabBar::customContextMenuRequested, this, &TabWidget::handleContextMenuRequested);
    connect(bar, &QTabBar::tabCloseRequested, this, &TabWidget::closeTab);
    // A double-click on empty bar space (index -1) opens a new tab and makes it current.
    connect(bar, &QTabBar::tabBarDoubleClicked, this, [this](int index) {
        if (index == -1)
            createTab(true);
    });
    connect(this, &QTabWidget::currentChanged, this, &TabWidget::handleCurrentChanged);
}

WebView *TabWidget::currentWebView() const
{
    // With no tabs currentIndex is -1, widget(-1) is null, and so is the result.
    return webView(currentIndex());
}

WebView *TabWidget::webView(int index) const
{
    return qobject_cast<WebView *>(widget(index));
}

bool TabWidget::isCurrent(WebView *view) const
{
    return indexOf(view) == currentIndex();
}

void TabWidget::setUrl(const QUrl &url)
{
    if (WebView *view = currentWebView()) {
        view->setUrl(url);
        view->setFocus();
    }
}

void TabWidget::triggerWebPageAction(QWebEnginePage::WebAction action)
{
    if (WebView *view = currentWebView()) {
        view->triggerPageAction(action);
        view->setFocus();
    }
}

WebView *TabWidget::createTab(bool makeCurrent)
{
    return addViewTab(makeCurrent);
}

WebView *TabWidget::createTabFromUrl()
{
    // Opens a new tab in the background without switching to it.
    return addViewTab(false);
}

WebView *TabWidget::addViewTab(bool makeCurrent)
{
    // The page is built on the shared profile and parented to the view, so it is destroyed with
    // the view. setupView connects the signals before the tab is added and the home page loaded,
    // so the first title and URL changes are caught.
    auto *view = new WebView(m_window, this);
    view->setPage(new WebPage(WebProfile::instance(), view));
    setupView(view);
    addTab(view, tr("(Untitled)"));
    if (makeCurrent)
        setCurrentWidget(view);
    view->load(QUrl(homePageUrl()));
    return view;
}

void TabWidget::setupView(WebView *view)
{
    QWebEnginePage *page = view->page();
    new OfflinePage(view);

    // Each lambda looks up the index when the signal fires, because tabs are movable and indices
    // shift when tabs move or close.
    connect(view, &QWebEngineView::titleChanged, this, [this, view](const QString &title) {
        setTabText(indexOf(view), title);
        if (isCurrent(view))
            emit titleChanged(title);
    });
    connect(view, &QWebEngineView::urlChanged, this, [this, view](const QUrl &url) {
        // The URL is also kept as the tab's data.
        tabBar()->setTabData(indexOf(view), url);
        if (isCurrent(view))
            emit urlChanged(url);
    });
    connect(view, &QWebEngineView::loadProgress, this, [this, view](int progress) {
        if (isCurrent(view))
            emit loadProgress(progress);
    });
    connect(page, &QWebEnginePage::linkHovered, this, [this, view](const QString &url) {
        if (isCurrent(view))
            emit linkHovered(url);
    });
    connect(page, &QWebEnginePage::iconChanged, this, [this, view](const QIcon &icon) {
        const QIcon shown = iconOrDefault(icon);
        setTabIcon(indexOf(view), shown);
        if (isCurrent(view))
            emit iconChanged(shown);
    });
    connect(view, &WebView::webActionEnabledChanged, this,
            [this, view](QWebEnginePage::WebAction action, bool enabled) {
                if (isCurrent(view))
                    emit webActionEnabledChanged(action, enabled);
            });
    // The loading icon set here stays until the page reports an icon through iconChanged.
    connect(view, &QWebEngineView::loadStarted, this,
            [this, view] { setTabIcon(indexOf(view), QIcon(QLatin1String(LoadingIcon))); });
    // A page that asks to close its window closes its own tab. indexOf is -1 once the tab is gone,
    // and then nothing happens.
    connect(page, &QWebEnginePage::windowCloseRequested, this, [this, view] {
        const int index = indexOf(view);
        if (index >= 0)
            closeTab(index);
    });
    if (m_window)
        connect(view, &WebView::fullScreenRequested, m_window, &BaseWindow::setFullScreenMode);
}

void TabWidget::handleCurrentChanged(int index)
{
    WebView *view = webView(index);
    // The blank state leaves only Reload enabled.
    if (index == -1 || !view) {
        emit titleChanged(QString());
        emit loadProgress(0);
        emit urlChanged(QUrl());
        emit iconChanged(QIcon(QLatin1String(DefaultIcon)));
        emit webActionEnabledChanged(QWebEnginePage::Back, false);
        emit webActionEnabledChanged(QWebEnginePage::Forward, false);
        emit webActionEnabledChanged(QWebEnginePage::Stop, false);
        emit webActionEnabledChanged(QWebEnginePage::Reload, true);
        return;
    }
    // Focus goes to the view only when it has a URL.
    if (!view->url().isEmpty())
        view->setFocus();
    emit titleChanged(view->title());
    emit loadProgress(view->loadProgress());
    emit urlChanged(view->url());
    emit iconChanged(iconOrDefault(view->page()->icon()));
    // The four toolbar actions are re-sent from the new view; for example, Back is true only if
    // the new tab can go back.
    for (const QWebEnginePage::WebAction action :
         {QWebEnginePage::Back, QWebEnginePage::Forward, QWebEnginePage::Stop, QWebEnginePage::Reload})
        emit webActionEnabledChanged(action, view->isWebActionEnabled(action));
}

void TabWidget::nextTab()
{
    if (count() == 0)
        return;
    // Wraps around: with 3 tabs at index 2, the next index is (2+1)%3 = 0.
    setCurrentIndex((currentIndex() + 1) % count());
}

void TabWidget::previousTab()
{
    if (count() == 0)
        return;
    // count is added before subtracting so the operand never goes negative: index 0 of 3 gives
    // (0+3-1)%3 = 2.
    setCurrentIndex((currentIndex() + count() - 1) % count());
}

void TabWidget::switchTab()
{
    // With one tab there is nothing to switch to; with no tabs, nextTab returns on its own.
    if (count() != 1)
        nextTab();
}

void TabWidget::closeTab(int index)
{
    WebView *view = webView(index);
    // Nothing to close: asking whether to quit would offer a Yes that does nothing.
    if (!view)
        return;
    // Closing the last tab asks first; count() is 1 here, so the text reads "1 tabs". No keeps the
    // tab. Yes asks the window to exit and then still removes the tab.
    if (count() <= 1) {
        const QString text = tr("There are %1 tabs open\nDo you want to quit anyway?").arg(count());
        if (MessageBox::warning(m_window, QString(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) !=
            QMessageBox::Yes)
            return;
        if (m_window)
            m_window->exitApp();
    }
    // Focus is checked before removal, since removing the tab can move it.
    const bool hadFocus = view->hasFocus();
    removeTab(index);
    if (hadFocus && count() > 0) {
        if (WebView *current = currentWebView())
            current->setFocus();
    }
    // deleteLater is used rather than delete because this can run inside the view's own
    // windowCloseRequested signal.
    view->deleteLater();
    scheduleHeapTrim();
}

void TabWidget::closeOtherTabs(int index)
{
    // Tabs after index go first, from the end, so index still names the kept tab. The tabs before
    // it go from index-1 down to 0, which shifts nothing below. For example, 5 tabs keeping 2
    // closes 4, 3, 1 and 0. Because the kept tab remains, count never drops to 1 here, so no quit
    // question is asked.
    for (int i = count() - 1; i > index; --i)
        closeTab(i);
    for (int i = index - 1; i >= 0; --i)
        closeTab(i);
}

void TabWidget::cloneTab(int index)
{
    WebView *view = webView(index);
    if (!view)
        return;
    // The clone opens in the background and starts on the home page. It is sent to the source's
    // URL only if that URL is not empty.
    WebView *clone = createTab(false);
    const QUrl url = view->url();
    if (!url.isEmpty())
        clone->setUrl(url);
}

void TabWidget::reloadAllTabs()
{
    for (int i = 0; i < count(); ++i)
        reloadTab(i);
}

void TabWidget::reloadTab(int index)
{
    if (WebView *view = webView(index))
        view->reload();
}

void TabWidget::handleContextMenuRequested(const QPoint &pos)
{
    QMenu menu;
    QAction *newTab = menu.addAction(tr("New &Tab"), this, &TabWidget::createTabFromUrl);
    newTab->setShortcut(QKeySequence::AddTab);
    // tabAt gives -1 on empty bar space, where only New Tab is offered.
    const int index = tabBar()->tabAt(pos);
    if (index != -1) {
        // The lambdas capture the index as it was when the menu opened. exec blocks, and the menu
        // on the stack is destroyed after it returns.
        menu.addAction(tr("Clone Tab"), this, [this, index] { cloneTab(index); });
        menu.addSeparator();
        QAction *close = menu.addAction(tr("Close Tab"), this, [this, index] { closeTab(index); });
        close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
        menu.addAction(tr("Close &Other Tabs"), this, [this, index] { closeOtherTabs(index); });
    } else {
        menu.addSeparator();
    }
    menu.exec(QCursor::pos());
}
