#include "bridge/screenshotscript.h"

#include "bridge/bridgeorigin.h"

screenshotscript::screenshotscript(QWebEnginePage *page) : m_page(page) {}

void screenshotscript::startScreenShot()
{
    if (!bridgeActsFor(m_page))
        return;
    // The screen capture is not built into this client yet; until it is, the
    // call has no effect and tells the page nothing.
}
