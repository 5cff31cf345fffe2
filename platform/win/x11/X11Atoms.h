#pragma once
// The atoms the backend and the hot-key library use, interned in one round
// trip per display.

#include "x11/X11Includes.h"

namespace ktwin {

struct X11Atoms {
    explicit X11Atoms(Display* display);

    Atom WM_PROTOCOLS, WM_DELETE_WINDOW, WM_STATE, WM_CHANGE_STATE, WM_TRANSIENT_FOR, UTF8_STRING,
        COMPOUND_TEXT, _NET_WM_NAME, _NET_WM_PID, _NET_WM_PING, _NET_WM_STATE, _NET_WM_STATE_ABOVE,
        _NET_WM_STATE_SKIP_TASKBAR, _NET_WM_STATE_SKIP_PAGER, _NET_WM_STATE_HIDDEN, _NET_WM_STATE_FULLSCREEN,
        _NET_WM_WINDOW_TYPE,
        _NET_WM_WINDOW_TYPE_NORMAL, _NET_WM_WINDOW_TYPE_UTILITY, _NET_WM_WINDOW_OPACITY, _NET_WM_USER_TIME,
        _NET_ACTIVE_WINDOW, _NET_CLIENT_LIST, _NET_WORKAREA, _NET_CURRENT_DESKTOP, _NET_SUPPORTING_WM_CHECK,
        _MOTIF_WM_HINTS, _WIN32_MESSAGE, _NET_WM_ICON;
};

}  // namespace ktwin
