/*
 * Qt 5 form: QX11Info gives both handles, and each is null unless the platform is X11.
 */
#include "hotkeys/x11display.h"

#include <QX11Info>

namespace X11Display
{
_XDisplay *display()
{
    return QX11Info::isPlatformX11() ? QX11Info::display() : nullptr;
}

xcb_connection_t *connection()
{
    return QX11Info::isPlatformX11() ? QX11Info::connection() : nullptr;
}
} // namespace X11Display
