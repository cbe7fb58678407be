/*
 * Assembles the bridge user script: compose() puts the web channel client into the template's
 * placeholder and appends a declaration of the finished-key array; build() feeds it the
 * compiled-in client resource and the current download records.
 */
#include "bridge/bridgescript.h"

#include "downloads/downloaditemstore.h"

#include <QFile>

namespace BridgeScript {

namespace {

constexpr char WebChannelClientResource[] = ":/html/qwebchannel.js";

// The web app relies on every name and on the order of events in here.
constexpr char Template[] =
    "var WebExtensionWin10=function(){};WebExtensionWin10.showNotification=function(text){};var KhAutoFill;"
    "(function() {"
    "%1"
    "function registerWebChannel() {    try {        new QWebChannel(qt.webChannelTransport, function(channel) {"
    "          if(channel.objects.WebExtensionWin10){            WebExtensionWin10=channel.objects.WebExtensionWin10;"
    "            KhAutoFill=channel.objects.khautoFill;            window.nativeAPI=channel.objects.nativeAPI;"
    "            WebExtensionWin10.fileIsExist = function(filekey) {"
    "              if (windowsalreadydownload.indexOf(filekey) > -1) {                return 1;              };"
    "            return 0;}         }        });       } catch (e) {        setTimeout(registerWebChannel, 1000);"
    "    }}registerWebChannel();})();"
    "window.Notification=function(){};window.Notification.requestPermission =function(callback){callback('granted');};";

// Coming after the template is fine: var hoisting lets the template's functions name the array
// before this declaration.
constexpr char KeyListStart[] = "var windowsalreadydownload=[";
// Keeps the array valid when no key was listed.
constexpr char KeyListEnd[] = "'test'];";

} // namespace

QString templateText()
{
    return QString::fromUtf8(Template);
}

QString compose(const QString &webChannelClient, const QString &finishedKeyElements)
{
    // Only the template's %1 is replaced, and the client text is not scanned for markers. Keys go
    // in verbatim: "'a'," gives ['a','test'].
    return templateText().arg(webChannelClient, 0, QLatin1Char(' ')) + QLatin1String(KeyListStart) +
           finishedKeyElements + QLatin1String(KeyListEnd);
}

QString build()
{
    QString client;
    QFile file{QLatin1String(WebChannelClientResource)};
    // On failure the script still installs with no client; its try block then fails and retries
    // every second.
    if (file.open(QIODevice::ReadOnly))
        client = QString::fromUtf8(file.readAll());
    else
        qWarning("Could not read the web channel client %s", WebChannelClientResource);
    return compose(client, finishedFileKeys());
}

} // namespace BridgeScript
