/*
 * Provides the client's browser view: zoom saved in the settings, Escape to leave full screen, a
 * reload prompt after the render process ends, and a context menu built fresh for each click. The
 * editing and navigation calls trigger the page's own actions. An Escape shortcut is enabled only
 * while the owning window is full screen, tracked through an event filter on that window. The menu
 * is built on each right click. The link URL it stores in m_linkUrl is read later by
 * openUrlByDefault. "Save image as" sets WebPage's pending flag before triggering the download, so
 * that WebPage::downloadfile sends the download to the save dialog.
 */
#include "shell/webview.h"

#include "app/messagebox.h"
#include "app/webapplication.h"
#include "settings/settings.h"
#include "shell/basewindow.h"
#include "shell/contextmenudata.h"
#include "shell/linkpolicy.h"
#include "shell/spellcheck.h"
#include "shell/webpage.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTimer>

namespace {

// Added or removed by each zoom step, so 1.0 becomes 1.1 or 0.9.
constexpr double ZoomStep = 0.1;
constexpr double HighDensityZoom = 0.7;

// The style sheet the context menu is given once, when it is created.
constexpr char ContextMenuStyle[] =
    "QMenu { background-color: #ffffff;border: 1px solid #f0f0f0; }QMenu::item {background-color: transparent; "
    "padding: 4px 30px 4px 22px;border: 1px solid transparent; }QMenu::separator {background:#eaeaea;height: "
    "1px;}QMenu::item:selected { background-color: #4281f4;color:white;}";

} // namespace

WebView::WebView(BaseWindow *window, QWidget *parent) : QWebEngineView(parent), m_window(window)
{
    connect(this, &QWebEngineView::loadFinished, this, &WebView::onLoadFinished);
    connect(this, &QWebEngineView::loadProgress, this, [this](int progress) { m_loadProgress = progress; });
    connect(this, &QWebEngineView::renderProcessTerminated, this, &WebView::askToReload);

    // Escape leaves full screen. The shortcut is live only while the window
    // is full screen, so that pages keep their own use of Escape otherwise.
    m_escapeShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WindowShortcut);
    m_escapeShortcut->setEnabled(false);
    connect(m_escapeShortcut, &QShortcut::activated, this, &WebView::escapeFullScreen);
    // Window state changes reach eventFilter only through this filter. Without a window, the
    // shortcut stays disabled.
    if (window)
        window->installEventFilter(this);
}

bool WebView::eventFilter(QObject *watched, QEvent *event)
{
    // The event is passed on, not consumed, so the window still handles its own state change.
    if (watched == m_window && event->type() == QEvent::WindowStateChange)
        m_escapeShortcut->setEnabled(m_window->isFullScreen());
    return QWebEngineView::eventFilter(watched, event);
}

void WebView::setPage(WebPage *page)
{
    // Connected before setPage, for the new page's actions. Each signal forwards the action's
    // enabled state, for example to toolbar buttons.
    for (const QWebEnginePage::WebAction action :
         {QWebEnginePage::Forward, QWebEnginePage::Back, QWebEnginePage::Reload, QWebEnginePage::Stop}) {
        QAction *webAction = page->action(action);
        connect(webAction, &QAction::changed, this,
                [this, action, webAction] { emit webActionEnabledChanged(action, webAction->isEnabled()); });
    }
    QWebEngineView::setPage(page);
    connect(page, &QWebEnginePage::fullScreenRequested, this, &WebView::webFullScreenRequested);
}

WebPage *WebView::webPage() const
{
    return qobject_cast<WebPage *>(page());
}

bool WebView::isWebActionEnabled(QWebEnginePage::WebAction action) const
{
    return page()->action(action)->isEnabled();
}

void WebView::editCopy() { triggerPageAction(QWebEnginePage::Copy); }
void WebView::editPaste() { triggerPageAction(QWebEnginePage::Paste); }
void WebView::editCut() { triggerPageAction(QWebEnginePage::Cut); }
void WebView::editSelectAll() { triggerPageAction(QWebEnginePage::SelectAll); }
void WebView::editUndo() { triggerPageAction(QWebEnginePage::Undo); }
void WebView::editRedo() { triggerPageAction(QWebEnginePage::Redo); }
void WebView::editPasteStyle() { triggerPageAction(QWebEnginePage::PasteAndMatchStyle); }
void WebView::editReload() { triggerPageAction(QWebEnginePage::Reload); }

void WebView::pageBack()
{
    // Checked first, so a call with no history left does nothing.
    if (history()->canGoBack())
        triggerPageAction(QWebEnginePage::Back);
}

void WebView::pageForward()
{
    if (history()->canGoForward())
        triggerPageAction(QWebEnginePage::Forward);
}

void WebView::zoomIn() { setZoomAndSave(zoomFactor() + ZoomStep); }
void WebView::zoomOut() { setZoomAndSave(zoomFactor() - ZoomStep); }
void WebView::zoomReset() { setZoomAndSave(1.0); }

void WebView::setZoomAndSave(double factor)
{
    setZoomFactor(factor);
    // Reads the factor back instead of saving the requested one, so the stored value is the one
    // the view actually uses.
    saveWebPageZoomSize(zoomFactor());
}

// Returns -1 for "leave the zoom alone". For a device pixel ratio of 2 at 72 logical DPI, no
// stored value or a stored 1.0 gives 0.7. Any other stored value, such as 1.2, is returned
// unchanged.
double WebView::restoredZoom(bool hasStored, double stored, qreal devicePixelRatio, int logicalDpiX)
{
    const bool highDensityAt72 = devicePixelRatio == 2 && logicalDpiX == 72;
    if (!hasStored)
        return highDensityAt72 ? HighDensityZoom : -1.0;
    return highDensityAt72 && stored == 1.0 ? HighDensityZoom : stored;
}

void WebView::onLoadFinished(bool success)
{
    const double zoom = restoredZoom(hasSetting(Keys::WebPageZoomSize), readSetting(Keys::WebPageZoomSize).toDouble(),
                                     devicePixelRatioF(), logicalDpiX());
    // A negative result leaves the view's current factor in place.
    if (zoom > 0)
        setZoomFactor(zoom);
    // A successful load resets the progress to 0; a failed one leaves it at 100.
    m_loadProgress = success ? 0 : 100;
}

void WebView::copyLinkToClipboard() { triggerPageAction(QWebEnginePage::CopyLinkToClipboard); }
void WebView::copyImageUrlToClipboard() { triggerPageAction(QWebEnginePage::CopyImageUrlToClipboard); }
void WebView::copyImageToClipboard() { triggerPageAction(QWebEnginePage::CopyImageToClipboard); }

void WebView::openUrlByDefault()
{
    // m_linkUrl is the link of the last context menu that had one.
    LinkPolicy::openExternally(QUrl(m_linkUrl));
}

void WebView::downloadImageToDisk()
{
    // Set before the action, so the flag is in place when the page receives the download.
    WebPage::setSaveImagePending(true);
    triggerPageAction(QWebEnginePage::DownloadImageToDisk);
}

void WebView::webFullScreenRequested(QWebEngineFullScreenRequest request)
{
    // The window's owner decides how to show full screen; the page's request is accepted in every
    // case.
    emit fullScreenRequested(request.toggleOn());
    request.accept();
}

void WebView::escapeFullScreen()
{
    // Ends the page's full screen and also the window's, if it is still full screen.
    triggerPageAction(QWebEnginePage::ExitFullScreen);
    if (m_window && m_window->isFullScreen())
        m_window->leaveFullScreen();
}

void WebView::askToReload(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode)
{
    QString title;
    switch (status) {
    case QWebEnginePage::NormalTerminationStatus: title = tr("Render process normal exit"); break;
    case QWebEnginePage::AbnormalTerminationStatus: title = tr("Render process abnormal exit"); break;
    case QWebEnginePage::CrashedTerminationStatus: title = tr("Render process crashed"); break;
    case QWebEnginePage::KilledTerminationStatus: title = tr("Render process killed"); break;
    }
    const QString text = tr("Render process exited with code: %1\nDo you want to reload the page ?").arg(exitCode);
    if (MessageBox::question(window(), title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
        QMessageBox::Yes)
        QTimer::singleShot(0, this, [this] { reload(); });
}

QAction *WebView::pageAction(QWebEnginePage::WebAction action, const QString &title)
{
    // The menu uses the page's own action, so the entry shares the page's enabled state. The new
    // text stays on the action afterwards.
    QAction *webAction = page()->action(action);
    webAction->setText(title);
    return webAction;
}

void WebView::contextMenuEvent(QContextMenuEvent *event)
{
    // One menu is made and reused. clear() drops the earlier entries and deletes those the menu
    // created itself, but not the page's actions.
    if (!m_contextMenu) {
        m_contextMenu = new QMenu(this);
        m_contextMenu->setStyleSheet(QLatin1String(ContextMenuStyle));
    } else {
        m_contextMenu->clear();
    }
    QMenu *menu = m_contextMenu;
    const ContextMenuData data = lastContextMenuData(this);
    const bool hasLink = data.linkUrl.isValid();
    const bool hasSelection = !data.selectedText.isEmpty();

    // A click on plain page content gets the navigation entries.
    if (!hasLink && !data.isContentEditable && !hasSelection) {
        menu->addAction(pageAction(QWebEnginePage::Back, tr("Back")));
        menu->addAction(pageAction(QWebEnginePage::Forward, tr("Forward")));
        QAction *reload = pageAction(QWebEnginePage::Reload, tr("Reload"));
        // Reload is always offered, whatever state the page reports.
        reload->setEnabled(true);
        menu->addAction(reload);
        menu->addSeparator();
    }
    // Selected text outside an editable field gets Copy here; editable fields get theirs in their
    // own branch.
    if (hasSelection && !data.isContentEditable)
        menu->addAction(pageAction(QWebEnginePage::Copy, tr("Copy")));

    if (hasLink) {
        // Kept because openUrlByDefault runs only after the menu has closed.
        m_linkUrl = data.linkUrl.toString();
        menu->addAction(tr("Copy link address"), this, &WebView::copyLinkToClipboard);
        menu->addAction(tr("Open url by other"), this, &WebView::openUrlByDefault);
        // New Tab is offered only in a window that is not a popup and has tabs.
        if (m_window && !m_window->isPopupWindow() && m_window->hasTabs())
            menu->addAction(pageAction(QWebEnginePage::OpenLinkInNewTab, tr("Open link in New Tab")));
    } else if (data.mediaUrl.isValid() && data.media == ContextMenuData::Media::Image) {
        menu->addAction(tr("Copy image address"), this, &WebView::copyImageUrlToClipboard);
        menu->addAction(tr("Copy image"), this, &WebView::copyImageToClipboard);
        menu->addAction(tr("Save image as"), this, &WebView::downloadImageToDisk);
    } else if (data.media == ContextMenuData::Media::Canvas) {
        menu->addAction(tr("Copy image"), this, &WebView::copyImageToClipboard);
    } else if (data.isContentEditable) {
        menu->addAction(pageAction(QWebEnginePage::Undo, tr("Undo")));
        menu->addAction(pageAction(QWebEnginePage::Redo, tr("Redo")));
        menu->addSeparator();
        menu->addAction(pageAction(QWebEnginePage::Copy, tr("Copy")));
        QAction *cut = pageAction(QWebEnginePage::Cut, tr("Cut"));
        // Cut is disabled without a selection; Copy is left as the page sets it.
        cut->setEnabled(hasSelection);
        menu->addAction(cut);
        menu->addAction(pageAction(QWebEnginePage::Paste, tr("Paste")));
        menu->addAction(pageAction(QWebEnginePage::SelectAll, tr("SelectAll")));
    } else if (!hasSelection) {
        menu->addSeparator();
        // Shown only for page content without a selection.
        QMenuBar *menuBar = m_window ? m_window->menuBar() : nullptr;
        const bool menuBarShown = menuBar && menuBar->isVisible();
        // The lambda captures the bar and its visibility at the time the menu was built. The
        // setting is written even when there is no menu bar.
        menu->addAction(menuBarShown ? tr("Hide menubar") : tr("Show menubar"), this, [menuBar, menuBarShown] {
            writeSetting(Keys::MenuBarIsShown, !menuBarShown);
            if (menuBar)
                menuBar->setVisible(!menuBarShown);
        });
        menu->addAction(tr("Copy current link"), this,
                        [this] { QApplication::clipboard()->setText(url().toString()); });
    }

    // These entries end every menu, whichever branch ran.
    menu->addSeparator();
    menu->addAction(tr("Download Manager"), khApp, &WebApplication::showDownloadManager);
    menu->addAction(tr("Setting Options"), khApp, &WebApplication::showPreferencesManager);
    // Spelling suggestions are added from the same click data just before the menu opens.
    SpellCheck::addSuggestions(menu, page(), data);
    // popup() returns at once; the chosen entry runs later through its connection.
    menu->popup(event->globalPos());
}
