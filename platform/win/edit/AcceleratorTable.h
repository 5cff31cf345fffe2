#pragma once
// Keyboard accelerator tables built in code: a key with modifiers turns
// into WM_COMMAND (notification 1, lParam 0) for a window, and the key
// message is not translated or dispatched further. UI thread only.

#include "WinTypes.h"

enum : BYTE {
    FVIRTKEY = 0x01,  // `key` is a virtual key, matched on WM_KEYDOWN / WM_SYSKEYDOWN
    FNOINVERT = 0x02,
    FSHIFT = 0x04,
    FCONTROL = 0x08,
    FALT = 0x10,
};

struct ACCEL {
    BYTE fVirt = 0;
    WORD key = 0;
    WORD cmd = 0;
};

// A table of `count` entries copied from `entries`; null when empty.
HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// When `msg` matches an entry (virtual keys: the same key with exactly the
// entry's Shift, Ctrl and Alt state; characters: WM_CHAR / WM_SYSCHAR of
// that character), sends WM_COMMAND MAKEWPARAM(cmd, 1) to `hwnd` and
// returns nonzero. Otherwise returns 0.
int TranslateAcceleratorW(HWND hwnd, HACCEL table, MSG* msg);
