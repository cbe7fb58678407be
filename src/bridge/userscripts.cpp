#include "bridge/userscripts.h"

#include "bridge/bridgescript.h"
#include "bridge/fontscript.h"
#include "settings/settings.h"

#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {

QWebEngineScript mainFrameScript(const char *name, QWebEngineScript::InjectionPoint point, const QString &source)
{
    QWebEngineScript script;
    script.setName(QLatin1String(name));
    script.setInjectionPoint(point);
    script.setWorldId(QWebEngineScript::MainWorld);
    // Frames of other sites inside a service page must not get the bridge.
    script.setRunsOnSubFrames(false);
    script.setSourceCode(source);
    return script;
}

} // namespace

void installUserScripts(QWebEngineProfile *profile)
{
    QWebEngineScriptCollection *scripts = profile->scripts();
    scripts->insert(
        mainFrameScript(UserScripts::WebChannelScriptName, QWebEngineScript::DocumentReady, BridgeScript::build()));
    if (readBool(Keys::EnableFontSetting)) {
        scripts->insert(mainFrameScript(UserScripts::FontScriptName, QWebEngineScript::Deferred,
                                        fontFamilyScript(readSetting(Keys::CurrentFontFamilies).toString())));
    }
}
