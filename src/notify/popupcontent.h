#pragma once

#include <QString>

// What a notification pop-up shows, worked out from the notification's
// fields. Pure text functions, so the rules can be tested without a view.
namespace PopupContent {

struct Texts {
    QString title;
    QString content;
};

// With no content, "Alice:New comment" becomes the title "New comment" and
// the content "The message from Alice"; parts after the second are dropped.
Texts splitTitle(const QString &title, const QString &content);

// The icon only when it is an http, https or data:image address; otherwise
// empty, so a page cannot point the pop-up at local files or other schemes.
QString safeIcon(const QString &icon);

// The pop-up page: the template with "@img", "@title" and "@content" filled
// in one pass, every value escaped as HTML text, so markup in a message is
// shown as text and a value can never fill another placeholder.
QString fillTemplate(const QString &pageTemplate, const QString &icon, const QString &title, const QString &content);

} // namespace PopupContent
