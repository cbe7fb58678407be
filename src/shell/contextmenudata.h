#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class QWebEngineView;

// What was under the pointer when the page's context menu was asked for
// (Qt 5's page context-menu data, Qt 6's view context-menu request).
struct ContextMenuData {
    enum class Media { None, Image, Canvas, Other };

    QUrl linkUrl;
    QString selectedText;
    bool isContentEditable = false;
    QUrl mediaUrl;
    Media media = Media::None;
    QString misspelledWord;
    QStringList spellCheckerSuggestions;
};

// The view's last context-menu request; empty when there is none.
ContextMenuData lastContextMenuData(const QWebEngineView *view);
