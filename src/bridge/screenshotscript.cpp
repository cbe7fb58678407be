/*
 * On the page's request, starts a screen capture, only if bridgeActsFor accepts the page.
 */
#include "bridge/screenshotscript.h"

#include "app/webapplication.h"
#include "bridge/bridgeorigin.h"

screenshotscript::screenshotscript(QWebEnginePage *page) : m_page(page) {}

void screenshotscript::startScreenShot()
{
    if (bridgeActsFor(m_page))
        khApp->startScreenCapture();
}
