#pragma once

#include <functional>

class QWebEnginePage;

namespace ServicePaste
{

// Pastes the clipboard into the page where its caret is, but only when that
// is a document of the service's own origin: a page of another site, or
// another site's frame inside the service's page, could read what was on the
// user's screen. Otherwise nothing is pasted and `refused` runs. The answer
// may come after the call returns.
void paste(QWebEnginePage *page, std::function<void()> refused);

} // namespace ServicePaste
