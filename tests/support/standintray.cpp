/*
 * Makes this process the X11 system tray for the display's default screen. It connects to the
 * display; if nobody owns that screen's tray selection, it creates a tiny input-only window, makes
 * it the owner, and announces it with a MANAGER message on the root window. dockRequested() drains
 * pending events looking for dock requests. The destructor destroys the window, ending its
 * ownership, then disconnects.
 */
#include "standintray.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// Interns the name, creating the atom if needed, and yields XCB_ATOM_NONE when the server gives no
// reply.
xcb_atom_t atom(xcb_connection_t *connection, const std::string &name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.c_str()), nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return result;
}

} // namespace

StandInTray::StandInTray()
{
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    // Without a display it stops here with m_window still 0, so isRunning() is false; the
    // destructor still disconnects.
    if (xcb_connection_has_error(m_connection))
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // The selection is per screen, e.g. _NET_SYSTEM_TRAY_S0 for screen 0, so the iterator is
    // advanced to the screen the connection chose.
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_screen_t *screen = screens.data;
    const xcb_atom_t selection = atom(m_connection, "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber));

    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, selection), nullptr);
    const bool taken = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    // Another tray already owning the selection leaves this one not running.
    if (taken)
        return;

    const xcb_window_t window = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(m_connection, window, selection, XCB_CURRENT_TIME);

    // The announcement that trays make when they start.
    xcb_client_message_event_t manager;
    std::memset(&manager, 0, sizeof(manager));
    manager.response_type = XCB_CLIENT_MESSAGE;
    manager.format = 32;
    manager.window = screen->root;
    manager.type = atom(m_connection, "MANAGER");
    manager.data.data32[0] = XCB_CURRENT_TIME;
    manager.data.data32[1] = selection;
    manager.data.data32[2] = window;
    // The data carries time, selection and owner window; StructureNotify on the root window is
    // where clients watch for the announcement.
    xcb_send_event(m_connection, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&manager));
    xcb_flush(m_connection);
    m_opcode = atom(m_connection, "_NET_SYSTEM_TRAY_OPCODE");
    // Set last, so isRunning() turns true only once the announcement has been flushed.
    m_window = window;
}

bool StandInTray::dockRequested()
{
    constexpr uint32_t RequestDock = 0;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // Masking with 0x7f clears the bit X sets on events sent by other clients, as dock
        // requests are.
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
            // The flag stays set once seen; each call reads only what has queued since the
            // previous one.
            if (message->type == m_opcode && message->data.data32[1] == RequestDock)
                m_dockRequested = true;
        }
        std::free(event);
    }
    return m_dockRequested;
}

StandInTray::~StandInTray()
{
    // Its window going away is how programs learn that the tray is gone.
    if (m_window)
        xcb_destroy_window(m_connection, m_window);
    xcb_disconnect(m_connection);
}
