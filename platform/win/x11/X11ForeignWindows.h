#pragma once
// Top-level windows of any process on the display: finding one by its
// title, posting a window message to it, restoring and activating it. Works
// on X window ids; the backend maps its own surfaces to and from them.

#include "WinTypes.h"
#include "x11/X11Atoms.h"
#include "x11/X11Properties.h"

#include "x11/X11Includes.h"

#include <string>

namespace ktwin {

class X11ForeignWindows {
public:
    X11ForeignWindows(Display* display, const X11Atoms& atoms, const X11Properties& props)
        : m_display(display), m_atoms(atoms), m_props(props) {}

    // The first top-level titled `title`: the window manager's client list
    // first, then the root's children (without a window manager our own
    // top-levels are exactly those). None if there is none.
    Window FindByTitle(const std::wstring& title) const;
    // A _WIN32_MESSAGE client message (format 32; message, wParam, lParam
    // truncated to 32 bits) to the client that made `w`. False if `w` is gone.
    bool Post(Window w, UINT message, WPARAM wParam, LPARAM lParam) const;
    // Maps and raises `w`, takes it out of the iconic/hidden state and asks
    // for its activation; without a window manager it gets the input focus
    // directly. `time` is the last user event time we saw (or CurrentTime).
    bool RestoreAndActivate(Window w, bool windowManager, Time time) const;
    bool Exists(Window w) const;

    // Decodes the data of a _WIN32_MESSAGE client message.
    static void Decode(const XClientMessageEvent& ev, UINT* message, WPARAM* wParam, LPARAM* lParam);

private:
    Display* m_display;
    const X11Atoms& m_atoms;
    const X11Properties& m_props;
};

}  // namespace ktwin
