#pragma once
// The hot-key library: global F12 and F11, whatever window has the focus.
//
// ktcpdll_StartHook(hwnd): from now on, pressing F12 posts WM_APP + 101 and
// pressing F11 posts WM_APP + 102 to `hwnd` (wParam and lParam 0), once per
// press (a held key does not repeat). Calling it again restarts the watch
// for the new window. Returns FALSE when the display cannot be opened; a key
// that another program has already taken is reported on stderr and simply
// not watched.
//
// ktcpdll_StopHook(): nothing is posted after it returns, and both keys are
// released for other programs. Harmless when nothing is watched.
//
// The keys are watched on the library's own X connection and thread; the
// messages reach the window through the window layer's thread-safe
// PostMessageW. Both calls may come from any thread.

#include "WinTypes.h"

#define KTCPHOOK_API extern "C" __attribute__((visibility("default")))

KTCPHOOK_API BOOL ktcpdll_StartHook(HWND hwnd);
KTCPHOOK_API void ktcpdll_StopHook();
