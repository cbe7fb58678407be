#include "screenshot/servicepaste.h"

#include "shell/linkpolicy.h"

#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace ServicePaste
{

namespace
{

// True when the focused element lies in the top document or in frames of its
// own origin. It follows the focus down through frames; a frame whose
// document the top cannot reach (another origin, a plug-in) ends it.
constexpr char FocusInOwnOriginScript[] =
    "(function() {"
    "var doc = document;"
    "for (;;) {"
    "    var element = doc.activeElement;"
    "    while (element && element.shadowRoot && element.shadowRoot.activeElement)"
    "        element = element.shadowRoot.activeElement;"
    "    if (!element || !/^(IFRAME|FRAME|OBJECT|EMBED)$/.test(element.tagName))"
    "        return true;"
    "    var inner = null;"
    "    try { inner = element.contentDocument; } catch (e) {}"
    "    if (!inner || inner.location.origin !== location.origin)"
    "        return false;"
    "    doc = inner;"
    "}"
    "})()";

} // namespace

void paste(QWebEnginePage *page, std::function<void()> refused)
{
    if (!page)
        return;
    if (!LinkPolicy::isServiceOrigin(page->url())) {
        refused();
        return;
    }
    // The isolated world: the page's own scripts cannot change what the check sees.
    QPointer<QWebEnginePage> guarded(page);
    page->runJavaScript(QLatin1String(FocusInOwnOriginScript), QWebEngineScript::ApplicationWorld,
                        [guarded, refused = std::move(refused)](const QVariant &inOwnOrigin) {
                            if (!guarded)
                                return;
                            // The page may have moved on while the check ran.
                            if (inOwnOrigin.toBool() && LinkPolicy::isServiceOrigin(guarded->url()))
                                guarded->triggerAction(QWebEnginePage::Paste);
                            else
                                refused();
                        });
}

} // namespace ServicePaste
