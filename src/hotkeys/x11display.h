#pragma once
// The X11 display and xcb connection the application runs on, or null on
// other platforms. Qt 5 and Qt 6 publish them through different interfaces.
struct _XDisplay;
struct xcb_connection_t;

namespace X11Display
{
_XDisplay *display();
xcb_connection_t *connection();
} // namespace X11Display
