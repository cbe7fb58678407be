#pragma once

#include <cstdint>

struct xcb_connection_t;

// Hears the requests programs make to the window manager to mark a window as
// wanting attention (the urgency a task bar shows), also where no window
// manager runs. Needs a display (Xvfb).
class XAttentionWatcher
{
public:
    XAttentionWatcher();
    ~XAttentionWatcher();
    XAttentionWatcher(const XAttentionWatcher &) = delete;
    XAttentionWatcher &operator=(const XAttentionWatcher &) = delete;

    // Whether attention was asked for this window since the watcher started.
    bool requested(uint32_t window);

private:
    xcb_connection_t *m_connection = nullptr;
    uint32_t m_state = 0;
    uint32_t m_demandsAttention = 0;
    bool m_seen = false;
};
