/*
 * Qt 6 form: both handles come from the gui application's X11 native interface.
 */
#include "hotkeys/x11display.h"

#include <QGuiApplication>

namespace X11Display
{
namespace
{
// This is null before a gui application exists or on other platforms, and both getters pass that
// on as null.
QNativeInterface::QX11Application *x11()
{
    return qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
}
} // namespace

_XDisplay *display()
{
    auto *application = x11();
    return application ? application->display() : nullptr;
}

xcb_connection_t *connection()
{
    auto *application = x11();
    return application ? application->connection() : nullptr;
}
} // namespace X11Display
