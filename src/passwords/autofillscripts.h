#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

class QWebEngineProfile;

namespace AutoFillScripts
{

inline constexpr char CaptureScriptName[] = "_kestrelhub_autofill";

// Reports every submitted form that holds a password to the page's
// "khautoFill" object. On the service's pages the bridge script has bound it
// already and its channel is reused; on any other site the script opens a
// channel of its own, kept inside its closure, and uses only that object.
QString captureScript(const QString &webChannelClient);
// With the web channel client the program carries.
QString captureScript();

// Writes the encoded form fields into the inputs of the page at `pageUrl`;
// a page that has moved on to another site meanwhile is left alone.
QString fillScript(const QByteArray &data, const QUrl &pageUrl);

// Adds the capture script to the profile: at document ready, main world,
// sub-frames too.
void install(QWebEngineProfile *profile);

} // namespace AutoFillScripts
