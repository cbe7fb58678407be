/*
 * Drives the xdotool program to list a process's visible windows, and sends window-manager style
 * requests over short-lived XCB connections. visibleWindows runs one search, then two more xdotool
 * calls per window: one for geometry and one for the title. requestClose and markMinimised each
 * open a connection that the Connection alias closes on every return. Both end with finish, so the
 * server has handled the request before they return.
 */
#include "xwindows.h"

#include <QHash>
#include <QProcess>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace XWindows
{

QString xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    // Waits at most five seconds and returns whatever was printed by then, so a tool that hangs or
    // is missing yields partial or empty output.
    tool.waitForFinished(5000);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

QList<Window> visibleWindows(qint64 pid)
{
    QList<Window> windows;
    const QStringList ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                     QString::number(pid)})
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &id : ids) {
        QHash<QString, int> shell;
        const QStringList lines =
            xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}).split(QLatin1Char('\n'));
        // getwindowgeometry --shell prints KEY=value lines such as X=10 or WIDTH=640; a key that
        // never appears reads as 0 from the hash.
        for (const QString &line : lines) {
            const int equals = line.indexOf(QLatin1Char('='));
            if (equals > 0)
                shell.insert(line.left(equals), line.mid(equals + 1).toInt());
        }
        // The id is the decimal window number xdotool printed, so it can be handed straight to
        // requestClose or markMinimised.
        windows << Window{xdotool({QStringLiteral("getwindowname"), id}).trimmed(),
                          QRect(shell.value(QStringLiteral("X")), shell.value(QStringLiteral("Y")),
                                shell.value(QStringLiteral("WIDTH")), shell.value(QStringLiteral("HEIGHT"))),
                          id.toULong()};
    }
    return windows;
}

namespace
{

struct Disconnect {
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, quint16(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t value = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return value;
}

// Sends the requests and waits until the server has handled them.
bool finish(xcb_connection_t *connection)
{
    // The input-focus request needs a reply, and X handles a connection's requests in order. Once
    // the reply is back, everything sent before it has been processed; only a broken connection
    // makes the result false.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return !xcb_connection_has_error(connection);
}

} // namespace

bool requestClose(unsigned long window)
{
    Connection connection(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(connection.get()))
        return false;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window);
    event.type = atom(connection.get(), "WM_PROTOCOLS");
    event.data.data32[0] = atom(connection.get(), "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With propagation off and an empty event mask, the event goes to the client that created the
    // window, as a window manager's close request does.
    xcb_send_event(connection.get(), 0, xcb_window_t(window), XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&event));
    return finish(connection.get());
}

bool markMinimised(unsigned long window)
{
    Connection connection(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(connection.get()))
        return false;
    const xcb_atom_t state = atom(connection.get(), "WM_STATE");
    constexpr quint32 IconicState = 3;
    // The WM_STATE property holds the state and an icon window, here none. The property is
    // replaced and the window stays mapped.
    const quint32 value[2] = {IconicState, XCB_WINDOW_NONE};
    xcb_change_property(connection.get(), XCB_PROP_MODE_REPLACE, xcb_window_t(window), state, state, 32, 2, value);
    return finish(connection.get());
}

} // namespace XWindows
