/*
 * Builds the user scripts that a web engine profile runs in its pages. serviceOnlyHeader turns the
 * service address into an @match header, so the engine runs a script only in documents of that
 * origin. installUserScripts puts that header in front of the bridge script, or skips the bridge
 * script when there is no header. When the font setting is on, it also adds the font script, which
 * has no header. Both scripts go through mainFrameScript, which fixes them to the main world and
 * to main frames only.
 */
#include "bridge/userscripts.h"

#include "bridge/bridgescript.h"
#include "bridge/fontscript.h"
#include "settings/settings.h"

#include <QUrl>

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

QString UserScripts::serviceOnlyHeader(const QUrl &service)
{
    // An address with no host, or with a scheme other than http or https (a file: address, say),
    // has no origin to match, so it gets no header.
    const QString scheme = service.scheme().toLower();
    if (!service.isValid() || service.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();
    QUrl pattern;
    pattern.setScheme(scheme);
    pattern.setHost(service.host(QUrl::FullyEncoded).toLower());
    pattern.setPort(service.port(scheme == QLatin1String("https") ? 443 : 80));
    pattern.setPath(QStringLiteral("/*"));
    // The engine reads the first such block of a script and ignores the rest.
    return QLatin1String("// ==UserScript==\n// @match ") + pattern.toString(QUrl::FullyEncoded) +
           QLatin1String("\n// ==/UserScript==\n");
}

void installUserScripts(QWebEngineProfile *profile)
{
    QWebEngineScriptCollection *scripts = profile->scripts();
    const QString header = UserScripts::serviceOnlyHeader(QUrl(homePageUrl()));
    if (header.isEmpty()) {
        // Without a service origin there is no page the bridge may serve.
        qWarning("No bridge script: the service address %s has no origin", qPrintable(homePageUrl()));
    } else {
        scripts->insert(mainFrameScript(UserScripts::WebChannelScriptName, QWebEngineScript::DocumentReady,
                                        header + BridgeScript::build()));
    }
    // The font script takes the family list read at install time, so a later change of the setting
    // reaches only scripts installed afterwards.
    if (readBool(Keys::EnableFontSetting)) {
        scripts->insert(mainFrameScript(UserScripts::FontScriptName, QWebEngineScript::Deferred,
                                        fontFamilyScript(readSetting(Keys::CurrentFontFamilies).toString())));
    }
}
