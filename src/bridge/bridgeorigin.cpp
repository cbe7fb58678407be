/*
 * Null pages never qualify; otherwise the page's current address decides.
 */
#include "bridge/bridgeorigin.h"

#include "shell/linkpolicy.h"

#include <QWebEnginePage>

bool bridgeActsFor(const QWebEnginePage *page)
{
    return page && LinkPolicy::isServiceOrigin(page->url());
}
