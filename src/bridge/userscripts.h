#pragma once

class QWebEngineProfile;

// Names of the scripts the client installs into every page of a profile.
namespace UserScripts {
inline constexpr char WebChannelScriptName[] = "_kestrelhub_webchannel";
inline constexpr char FontScriptName[] = "_kestrelhub_font";
} // namespace UserScripts

// Installs the bridge script, and the font script when the font setting is on,
// into the profile's script collection; main frames only, main world.
void installUserScripts(QWebEngineProfile *profile);
