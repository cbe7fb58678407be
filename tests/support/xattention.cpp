/*
 * Opens its own X connection, finds the default screen's root window, asks for structure events on
 * it and looks up the two atoms an attention request uses. requested() then drains whatever events
 * have arrived and keeps, for good, any client message that adds the attention state to the given
 * window.
 */
#include "xattention.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace
{

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    // Interns the atom, creating it if the server lacks it; a failed request gives XCB_ATOM_NONE.
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return result;
}

} // namespace

XAttentionWatcher::XAttentionWatcher()
{
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_connection))
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // xcb_connect reports the default screen's index, while the iterator starts at screen 0, so it
    // is stepped that many times.
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    // The requests go to the root window, for whoever manages the windows.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, screens.data->root, XCB_CW_EVENT_MASK, &mask);
    m_state = atom(m_connection, "_NET_WM_STATE");
    m_demandsAttention = atom(m_connection, "_NET_WM_STATE_DEMANDS_ATTENTION");
    xcb_flush(m_connection);
}

XAttentionWatcher::~XAttentionWatcher()
{
    xcb_disconnect(m_connection);
}

bool XAttentionWatcher::requested(uint32_t window)
{
    constexpr uint32_t Add = 1;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // The top bit of response_type marks events delivered through SendEvent, which is how
        // programs send these requests, so it is masked off before comparing.
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
            // data32[0] is the action, where 1 adds the state, and either data32[1] or data32[2]
            // may carry the state itself.
            if (message->type == m_state && message->window == window && message->data.data32[0] == Add &&
                (message->data.data32[1] == m_demandsAttention || message->data.data32[2] == m_demandsAttention))
                m_seen = true;
        }
        std::free(event);
    }
    // m_seen is never reset, so one matching request keeps every later call true.
    return m_seen;
}
