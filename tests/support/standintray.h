#pragma once

#include <cstdint>

struct xcb_connection_t;

// A system tray as far as programs can tell on X11: the owner of the
// screen's tray selection, announced to the root window. It embeds nothing;
// tests use it to have a tray come and go. Needs a display (Xvfb).
class StandInTray
{
public:
    StandInTray();
    ~StandInTray();
    StandInTray(const StandInTray &) = delete;
    StandInTray &operator=(const StandInTray &) = delete;

    // False when there is no display, or another tray holds the selection.
    bool isRunning() const { return m_window != 0; }
    // Whether some program has asked to dock an icon since the tray started.
    bool dockRequested();

private:
    xcb_connection_t *m_connection = nullptr;
    uint32_t m_window = 0;
    uint32_t m_opcode = 0;
    bool m_dockRequested = false;
};
