#include "x11/X11ForeignWindows.h"

#include "x11/X11ErrorTrap.h"
#include "x11/X11Handles.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <vector>

namespace ktwin {

Window X11ForeignWindows::FindByTitle(const std::wstring& title) const {
    Window root = DefaultRootWindow(m_display);
    std::vector<Window> candidates;
    for (unsigned long w : m_props.Longs(root, m_atoms._NET_CLIENT_LIST, XA_WINDOW))
        candidates.push_back(static_cast<Window>(w));
    {
        X11ErrorTrap trap(m_display);
        Window rootRet = None, parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(m_display, root, &rootRet, &parent, &children, &count)) {
            XFreePtr<Window> owned(children);
            // Topmost first, as a user would expect from a search by title.
            for (unsigned int i = count; i-- > 0;) candidates.push_back(children[i]);
        }
    }
    for (Window w : candidates) {
        auto name = m_props.Title(w);
        if (name && *name == title) return w;
    }
    return None;
}

bool X11ForeignWindows::Post(Window w, UINT message, WPARAM wParam, LPARAM lParam) const {
    if (w == None) return false;
    XEvent ev = {};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = m_atoms._WIN32_MESSAGE;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(static_cast<uint32_t>(message));
    ev.xclient.data.l[1] = static_cast<long>(static_cast<uint32_t>(wParam));
    ev.xclient.data.l[2] = static_cast<long>(static_cast<uint32_t>(lParam));
    X11ErrorTrap trap(m_display);
    // An empty event mask sends it to the client that created the window.
    Status ok = XSendEvent(m_display, w, False, NoEventMask, &ev);
    return ok && !trap.Failed();
}

void X11ForeignWindows::Decode(const XClientMessageEvent& ev, UINT* message, WPARAM* wParam, LPARAM* lParam) {
    // Only 32 bits travel; Xlib widens them without sign.
    *message = static_cast<UINT>(static_cast<uint32_t>(ev.data.l[0]));
    *wParam = static_cast<WPARAM>(static_cast<uint32_t>(ev.data.l[1]));
    *lParam = static_cast<LPARAM>(static_cast<int32_t>(static_cast<uint32_t>(ev.data.l[2])));
}

bool X11ForeignWindows::RestoreAndActivate(Window w, bool windowManager, Time time) const {
    if (w == None) return false;
    Window root = DefaultRootWindow(m_display);
    X11ErrorTrap trap(m_display);
    XMapRaised(m_display, w);
    if (windowManager) {
        // Take it out of the minimised state and ask for it to be activated,
        // as a pager would (source 2: the user asked for it elsewhere).
        m_props.SendToRoot(root, w, m_atoms._NET_WM_STATE, 0 /* remove */,
                           static_cast<long>(m_atoms._NET_WM_STATE_HIDDEN), 0, 2);
        m_props.SendToRoot(root, w, m_atoms._NET_ACTIVE_WINDOW, 2, static_cast<long>(time), 0);
    } else {
        if (trap.Failed()) return false;
        XWindowAttributes attrs;
        if (XGetWindowAttributes(m_display, w, &attrs) && attrs.map_state == IsViewable)
            XSetInputFocus(m_display, w, RevertToParent, CurrentTime);
    }
    return !trap.Failed();
}

bool X11ForeignWindows::Exists(Window w) const {
    if (w == None) return false;
    X11ErrorTrap trap(m_display);
    XWindowAttributes attrs;
    Status ok = XGetWindowAttributes(m_display, w, &attrs);
    return ok && !trap.Failed();
}

}  // namespace ktwin
