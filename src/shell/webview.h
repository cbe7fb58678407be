#pragma once

#include <QPointer>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWebEngineView>

class BaseWindow;
class QMenu;
class QShortcut;
class WebPage;

// The client's view: its own context menu, remembered zoom, full screen,
// and the question after a render process ended.
class WebView : public QWebEngineView
{
    Q_OBJECT

public:
    WebView(BaseWindow *window, QWidget *parent);

    void setPage(WebPage *page);
    WebPage *webPage() const;
    bool isWebActionEnabled(QWebEnginePage::WebAction action) const;
    int loadProgress() const { return m_loadProgress; }
    BaseWindow *ownerWindow() const { return m_window; }

    // The zoom a page opens with, from the stored factor (if any) and the
    // display: high-density displays at 72 dpi start at 0.7. Returns a
    // negative value when the zoom is to be left alone.
    static double restoredZoom(bool hasStored, double stored, qreal devicePixelRatio, int logicalDpiX);

signals:
    void webActionEnabledChanged(QWebEnginePage::WebAction webAction, bool enabled);
    void fullScreenRequested(bool isFull);

public slots:
    void editCopy();
    void editPaste();
    void editCut();
    void editSelectAll();
    void editUndo();
    void editRedo();
    void editPasteStyle();
    void pageBack();
    void pageForward();
    void editReload();
    void zoomIn();
    void zoomOut();
    void zoomReset();

private slots:
    void onLoadFinished(bool success);
    void copyLinkToClipboard();
    void copyImageUrlToClipboard();
    void copyImageToClipboard();
    void openUrlByDefault();
    void downloadImageToDisk();
    void webFullScreenRequested(QWebEngineFullScreenRequest request);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void askToReload(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);
    void escapeFullScreen();
    void setZoomAndSave(double factor);
    QAction *pageAction(QWebEnginePage::WebAction action, const QString &title);

    QMenu *m_contextMenu = nullptr;
    QString m_linkUrl;
    int m_loadProgress = 100;
    QPointer<BaseWindow> m_window;
    QShortcut *m_escapeShortcut = nullptr;
};
