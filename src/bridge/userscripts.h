#pragma once

#include <QString>

class QUrl;
class QWebEngineProfile;

// Names of the scripts the client installs into every page of a profile.
namespace UserScripts
{
inline constexpr char WebChannelScriptName[] = "_kestrelhub_webchannel";
inline constexpr char FontScriptName[] = "_kestrelhub_font";

// The header that lets the engine run a script only in documents of the
// service's origin: "scheme://host:port/*" with the port always written, so
// that the same host on another port does not match. Empty for an address
// that has no such origin.
QString serviceOnlyHeader(const QUrl &service);
} // namespace UserScripts

// Installs the bridge script, and the font script when the font setting is on,
// into the profile's script collection; main frames only, main world. The
// bridge carries the downloaded file keys and replaces the page's
// notifications, so only the service's own documents get it; the profile's
// pages still publish their channel objects everywhere (each object checks
// the caller's origin itself).
void installUserScripts(QWebEngineProfile *profile);
