/*
 * Pairs each atom name with the member that receives it, has the server resolve the whole list in
 * a single XInternAtoms call, and copies the answers back through the stored pointers.
 */
#include "x11/X11Atoms.h"

namespace ktwin {

X11Atoms::X11Atoms(Display* display) {
    struct Entry {
        const char* name;
        Atom* atom;
    };
    // A new atom needs a member in the struct and a row here. A member without a row would stay
    // uninitialised, since nothing else in the constructor sets it. The order of rows is free:
    // name and result share the index.
    const Entry entries[] = {
        {"WM_PROTOCOLS", &WM_PROTOCOLS},
        {"WM_DELETE_WINDOW", &WM_DELETE_WINDOW},
        {"WM_STATE", &WM_STATE},
        {"WM_CHANGE_STATE", &WM_CHANGE_STATE},
        {"WM_TRANSIENT_FOR", &WM_TRANSIENT_FOR},
        {"UTF8_STRING", &UTF8_STRING},
        {"COMPOUND_TEXT", &COMPOUND_TEXT},
        {"_NET_WM_NAME", &_NET_WM_NAME},
        {"_NET_WM_PID", &_NET_WM_PID},
        {"_NET_WM_PING", &_NET_WM_PING},
        {"_NET_WM_STATE", &_NET_WM_STATE},
        {"_NET_WM_STATE_ABOVE", &_NET_WM_STATE_ABOVE},
        {"_NET_WM_STATE_SKIP_TASKBAR", &_NET_WM_STATE_SKIP_TASKBAR},
        {"_NET_WM_STATE_SKIP_PAGER", &_NET_WM_STATE_SKIP_PAGER},
        {"_NET_WM_STATE_HIDDEN", &_NET_WM_STATE_HIDDEN},
        {"_NET_WM_STATE_FULLSCREEN", &_NET_WM_STATE_FULLSCREEN},
        {"_NET_WM_WINDOW_TYPE", &_NET_WM_WINDOW_TYPE},
        {"_NET_WM_WINDOW_TYPE_NORMAL", &_NET_WM_WINDOW_TYPE_NORMAL},
        {"_NET_WM_WINDOW_TYPE_UTILITY", &_NET_WM_WINDOW_TYPE_UTILITY},
        {"_NET_WM_WINDOW_OPACITY", &_NET_WM_WINDOW_OPACITY},
        {"_NET_WM_USER_TIME", &_NET_WM_USER_TIME},
        {"_NET_ACTIVE_WINDOW", &_NET_ACTIVE_WINDOW},
        {"_NET_CLIENT_LIST", &_NET_CLIENT_LIST},
        {"_NET_WORKAREA", &_NET_WORKAREA},
        {"_NET_CURRENT_DESKTOP", &_NET_CURRENT_DESKTOP},
        {"_NET_SUPPORTING_WM_CHECK", &_NET_SUPPORTING_WM_CHECK},
        {"_MOTIF_WM_HINTS", &_MOTIF_WM_HINTS},
        {"_WIN32_MESSAGE", &_WIN32_MESSAGE},
        {"_NET_WM_ICON", &_NET_WM_ICON},
    };
    constexpr int n = sizeof entries / sizeof entries[0];
    char* names[n];
    Atom atoms[n];
    for (int i = 0; i < n; ++i) names[i] = const_cast<char*>(entries[i].name);
    // False for only_if_exists has the server create names it does not know yet, so an atom is
    // usable even when no other client has mentioned it.
    XInternAtoms(display, names, n, False, atoms);
    for (int i = 0; i < n; ++i) *entries[i].atom = atoms[i];
}

}  // namespace ktwin
