#include "passwords/autofillscripts.h"

#include "bridge/jsliteral.h"

#include <QFile>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace AutoFillScripts
{

namespace
{

constexpr char WebChannelClientResource[] = ":/html/qwebchannel.js";

// %1: the web channel client, defined inside the closure so the page never
// sees it. The receiver is looked up at submit time: the bridge binds
// KhAutoFill only once its channel is up, and where it does, its channel is
// the one that works. A second channel client on a transport that already
// has one would take over its messages, so one is opened only when nobody
// listens on the transport yet. A page that defines KhAutoFill itself only
// hands its own form to itself.
constexpr char CaptureTemplate[] =
    "(function() {"
    "%1\n"
    "var ownAutoFill = null;"
    "var registered = new WeakSet();"
    "function receiver() {"
    "    var bound = window.KhAutoFill;"
    "    return bound && typeof bound.formSubmitted === 'function' ? bound : ownAutoFill;"
    "}"
    "function connect(attempt) {"
    "    var transport = window.qt && window.qt.webChannelTransport;"
    "    if (!transport) {"
    "        if (attempt < 5) setTimeout(function() { connect(attempt + 1); }, 1000);"
    "        return;"
    "    }"
    "    if (transport.onmessage || receiver()) return;"
    "    new QWebChannel(transport, function(channel) { ownAutoFill = channel.objects.khautoFill || null; });"
    "}"
    "function findUsername(inputs) {"
    "    var tests = ["
    "        function(input) { return input.type == 'text' && input.value && input.name.indexOf('user') != -1; },"
    "        function(input) { return input.type == 'text' && input.value && input.name.indexOf('name') != -1; },"
    "        function(input) { return input.type == 'text' && input.value; },"
    "        function(input) { return input.type == 'email' && input.value; }];"
    "    for (var t = 0; t < tests.length; ++t) {"
    "        for (var i = 0; i < inputs.length; ++i) {"
    "            if (tests[t](inputs[i])) return inputs[i].value;"
    "        }"
    "    }"
    "    return '';"
    "}"
    "function registerForm(form) {"
    "    if (registered.has(form)) return;"
    "    registered.add(form);"
    "    form.addEventListener('submit', function() {"
    "        var inputs = [];"
    "        var elements = form.elements;"
    "        for (var i = 0; i < elements.length; ++i) {"
    "            if (elements[i].tagName == 'INPUT') inputs.push(elements[i]);"
    "        }"
    "        var password = '';"
    "        var data = '';"
    "        for (var j = 0; j < inputs.length; ++j) {"
    "            var input = inputs[j];"
    "            var type = String(input.type).toLowerCase();"
    "            if (type != 'text' && type != 'password' && type != 'email') continue;"
    "            if (type == 'password' && !password && input.value) password = input.value;"
    "            data += encodeURIComponent(input.name) + '=' + encodeURIComponent(input.value) + '&';"
    "        }"
    "        if (!password) return;"
    "        data = data.substring(0, data.length - 1);"
    "        var target = receiver();"
    "        if (target) target.formSubmitted(window.location.href, findUsername(inputs), password, data);"
    "    }, true);"
    "}"
    "for (var f = 0; f < document.forms.length; ++f) registerForm(document.forms[f]);"
    "new MutationObserver(function(mutations) {"
    "    mutations.forEach(function(mutation) {"
    "        for (var n = 0; n < mutation.addedNodes.length; ++n) {"
    "            var node = mutation.addedNodes[n];"
    "            if (node.tagName && node.tagName.toLowerCase() == 'form') registerForm(node);"
    "        }"
    "    });"
    "}).observe(document.documentElement, { childList: true });"
    // After every other script of this injection point, so a bridge
    // installed alongside has taken the transport first.
    "setTimeout(function() { connect(0); }, 0);"
    "})();";

// %1: the address the script was built for, %2: the encoded fields. Both go
// in as string literals.
constexpr char FillTemplate[] =
    "(function() {"
    "var page = new URL(%1);"
    "if (page.origin == 'null' ? window.location.href != page.href : window.location.origin != page.origin)"
    "    return;"
    "var data = %2.split('&');"
    "var inputs = document.getElementsByTagName('input');"
    "for (var i = 0; i < data.length; ++i) {"
    "    var pair = data[i].split('=');"
    "    if (pair.length != 2)"
    "        continue;"
    "    var key = decodeURIComponent(pair[0]);"
    "    var val = decodeURIComponent(pair[1]);"
    "    for (var j = 0; j < inputs.length; ++j) {"
    "        var input = inputs[j];"
    "        var type = input.type.toLowerCase();"
    "        if (type != 'text' && type != 'password' && type != 'email')"
    "            continue;"
    "        if (input.name == key)"
    "            input.value = val;"
    "    }"
    "}"
    "})()";

} // namespace

QString captureScript(const QString &webChannelClient)
{
    return QString::fromLatin1(CaptureTemplate).arg(webChannelClient);
}

QString captureScript()
{
    QFile file{QLatin1String(WebChannelClientResource)};
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Could not read the web channel client %s", WebChannelClientResource);
        return captureScript(QString());
    }
    return captureScript(QString::fromUtf8(file.readAll()));
}

QString fillScript(const QByteArray &data, const QUrl &pageUrl)
{
    return QString::fromLatin1(FillTemplate)
        .arg(jsStringLiteral(pageUrl.toString(QUrl::FullyEncoded)), jsStringLiteral(QString::fromUtf8(data)));
}

void install(QWebEngineProfile *profile)
{
    QWebEngineScript script;
    script.setName(QLatin1String(CaptureScriptName));
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(captureScript());
    profile->scripts()->insert(script);
}

} // namespace AutoFillScripts
