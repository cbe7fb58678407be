/*
 * Fills the common context-menu record from the view's last Qt 6 context-menu request, mapping the
 * engine's media types onto four kinds.
 */
#include "shell/contextmenudata.h"

#include <QWebEngineContextMenuRequest>
#include <QWebEngineView>

ContextMenuData lastContextMenuData(const QWebEngineView *view)
{
    ContextMenuData data;
    // A null view, or a view that has had no request yet, gives the default record: empty URLs and
    // texts, media None.
    const QWebEngineContextMenuRequest *request = view ? view->lastContextMenuRequest() : nullptr;
    if (!request)
        return data;
    data.linkUrl = request->linkUrl();
    data.selectedText = request->selectedText();
    data.isContentEditable = request->isContentEditable();
    data.mediaUrl = request->mediaUrl();
    switch (request->mediaType()) {
    case QWebEngineContextMenuRequest::MediaTypeNone:
        data.media = ContextMenuData::Media::None;
        break;
    case QWebEngineContextMenuRequest::MediaTypeImage:
        data.media = ContextMenuData::Media::Image;
        break;
    case QWebEngineContextMenuRequest::MediaTypeCanvas:
        data.media = ContextMenuData::Media::Canvas;
        break;
    // Video, audio, file and plugin media all become Other.
    default:
        data.media = ContextMenuData::Media::Other;
        break;
    }
    data.misspelledWord = request->misspelledWord();
    data.spellCheckerSuggestions = request->spellCheckerSuggestions();
    return data;
}
