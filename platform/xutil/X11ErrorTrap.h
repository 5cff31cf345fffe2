#pragma once
// X protocol errors are recorded, never fatal. Xlib reports them through one
// process-wide handler; this class installs it once and routes each error
// to the innermost trap open on the same display (any thread: the hot-key
// library runs its own display on its own thread). Errors outside any trap
// are printed on stderr (after the program's name) and otherwise ignored.
// One registry per process: the library is shared by the window layer, the
// engine and the hot-key library.
//
//   X11ErrorTrap trap(display);
//   XGetWindowAttributes(display, w, &attrs);
//   if (trap.Failed()) ...   // syncs with the server first
//
// A trap must be closed (destroyed) on the thread that opened it.

#include <X11/Xlib.h>

namespace ktx11 {

class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits until the server has handled every request sent so far, then
    // tells whether any of them failed since the trap opened.
    bool Failed();
    // The first error code caught (BadWindow, BadAccess, ...), 0 if none.
    // Syncs as Failed() does.
    int ErrorCode();

    // Installs the recording handler (done by the first trap; harmless to
    // call again). Call it before opening a display to have stray errors
    // logged instead of ending the process.
    static void InstallHandler();

private:
    friend struct X11ErrorTrapRegistry;
    Display* m_display;
    X11ErrorTrap* m_outer = nullptr;
    int m_error = 0;
    unsigned long m_syncedAt = 0;  // NextRequest() right after the last sync
};

}  // namespace ktx11
