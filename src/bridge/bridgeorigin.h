#pragma once

class QWebEnginePage;

// Whether the objects a page publishes may act for whatever the page shows
// now. Only the service's own origin may reach the client; a page that went
// elsewhere (a link, a pop-up of another site) gets nothing. Frames inside a
// page never reach the channel: the engine gives the transport to main frames
// only, and the bridge script runs only there.
bool bridgeActsFor(const QWebEnginePage *page);
