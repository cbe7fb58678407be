#pragma once

#include "app/webapplication.h"
#include "testenvironment.h"

#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>

// Helpers for tests that run pages in the real application object.
namespace WebTest {

// A page of the service that records what the client tells it: the ids
// passed to khClientHandlers.gotoMessage in "got", client events in "events".
inline constexpr char ServicePage[] = R"(<!DOCTYPE html><html><head><title>Service</title><script>
window.got = []; window.events = [];
window.khClientHandlers = {gotoMessage: function(id) { window.got.push(id); }};
window.clientEvents = {trigger: function(name) { window.events.push(name); }};
</script></head><body>service</body></html>)";

// Loads the address and waits for the load to finish; false on failure or timeout.
bool load(QWebEnginePage *page, const QUrl &url, int timeoutMs = 15000);
// Runs script in the page and returns its result (invalid after the timeout).
QVariant evaluate(QWebEnginePage *page, const QString &script, int timeoutMs = 5000);
// Waits until the script's result is true.
bool waitFor(QWebEnginePage *page, const QString &condition, int timeoutMs = 10000);
// Waits until the bridge script has bound the page's objects.
bool waitForBridge(QWebEnginePage *page, int timeoutMs = 10000);

} // namespace WebTest
