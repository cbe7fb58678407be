#pragma once

#include <QString>
#include <QUrl>

// Where a page's addresses may go: which ones leave the client for the
// system's handlers, and which origin counts as the service itself.
namespace LinkPolicy {

// A link with this query item opens in the system's browser.
inline constexpr char MarkerItem[] = "khopen";
inline constexpr char MarkerValue[] = "browser";

bool hasBrowserMarker(const QUrl &url);
QUrl withoutBrowserMarker(const QUrl &url);

// Only these schemes are ever handed to the system's URL handler; anything
// else (file:, smb:, custom schemes) could run or open local things.
bool isExternallyOpenable(const QUrl &url);
// Schemes the web engine shows itself. Links with any other scheme would be
// passed on to the system by the engine.
bool isEngineScheme(const QString &scheme);

// Hands the address to the desktop when its scheme allows it; false when refused.
bool openExternally(const QUrl &url);

// Same scheme, host and port.
bool isSameOrigin(const QUrl &a, const QUrl &b);
// The service's own origin: that of the home page (or of the private
// deployment's main page when that is enabled).
bool isServiceOrigin(const QUrl &url);

// The origin as a page's `location.origin` shows it: "scheme://host", with
// ":port" only when it is not the scheme's default; empty for an address
// without a host.
QString originText(const QUrl &url);
// The service's origin in that form.
QString serviceOriginText();

} // namespace LinkPolicy
