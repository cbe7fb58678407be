/*
 * Fills the common context-menu record from the Qt 5 page's context-menu data, copying each field
 * and folding the engine's media types into four kinds.
 */
#include "shell/contextmenudata.h"

#include <QWebEngineContextMenuData>
#include <QWebEnginePage>
#include <QWebEngineView>

ContextMenuData lastContextMenuData(const QWebEngineView *view)
{
    ContextMenuData data;
    if (!view || !view->page())
        return data;
    const QWebEngineContextMenuData &request = view->page()->contextMenuData();
    // An invalid request, as when no menu has been asked for yet, leaves every field at its
    // default, with media None.
    if (!request.isValid())
        return data;
    data.linkUrl = request.linkUrl();
    data.selectedText = request.selectedText();
    data.isContentEditable = request.isContentEditable();
    data.mediaUrl = request.mediaUrl();
    switch (request.mediaType()) {
    case QWebEngineContextMenuData::MediaTypeNone:
        data.media = ContextMenuData::Media::None;
        break;
    case QWebEngineContextMenuData::MediaTypeImage:
        data.media = ContextMenuData::Media::Image;
        break;
    case QWebEngineContextMenuData::MediaTypeCanvas:
        data.media = ContextMenuData::Media::Canvas;
        break;
    // Video, audio, file and plugin media all become Other.
    default:
        data.media = ContextMenuData::Media::Other;
        break;
    }
    data.misspelledWord = request.misspelledWord();
    data.spellCheckerSuggestions = request.spellCheckerSuggestions();
    return data;
}
