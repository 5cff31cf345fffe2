#pragma once
// A second connection to the test's X server (the one in $DISPLAY) that
// looks at what the program under test shows (windows, their titles,
// properties, stacking, pixels, the selection) and gives it a user's input
// through XTest. One per thread: Xlib connections are not shared.
//
// Include gtest and the window layer's headers before this one: Xlib's
// macros (None, Bool, Status) would break theirs.

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Polls `done` every 10 ms until it holds or `ms` pass; returns done().
bool PollUntil(const std::function<bool()>& done, int ms = 5000);

class XProbe {
public:
    XProbe();
    ~XProbe();
    XProbe(const XProbe&) = delete;
    XProbe& operator=(const XProbe&) = delete;

    bool ok() const { return m_display != nullptr; }
    Display* d() const { return m_display; }
    Window root() const;
    Atom A(const char* name);

    // ---- input (each flushed to the server before it returns) ----
    void MoveTo(int x, int y);
    // Puts the pointer somewhere without an input event of its own.
    void Warp(int x, int y);
    void Button(unsigned button, bool press);
    void Click(int x, int y, unsigned button = 1);
    void Key(KeySym ks, bool press);
    // A press and release, with Shift held when `shift`.
    void Tap(KeySym ks, bool shift = false);
    // A press and release with Control held.
    void Ctrl(KeySym ks);
    // Types ASCII text: letters (capitals with Shift), digits, ".", "/".
    void Type(const std::string& text);

    // ---- windows ----
    struct Rect {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    struct Shown {
        Window id = 0;
        int x = 0, y = 0, w = 0, h = 0;
    };
    bool Viewable(Window w);
    // The window's rectangle on the root.
    Rect Geometry(Window w);
    // The root's children, bottom to top.
    std::vector<Window> TopLevels();
    // The viewable root children with their places, bottom to top.
    std::vector<Shown> Mapped();
    // The title: _NET_WM_NAME, else WM_NAME.
    std::string Title(Window w);
    // The first viewable root child titled `title`.
    bool FindTitled(const std::string& title, Shown* found);
    // Whether a viewable root child has exactly this place and size.
    bool FindAt(int x, int y, int w, int h);
    // The window titled `title`: a root child, or a client one level down in
    // a window manager's frame (0 if none). With `viewable`, only a mapped one.
    Window Titled(const std::string& title, bool viewable = false);
    // The topmost viewable root child stacked above `below` that covers the
    // screen point (x, y), 0 if none (with `below` 0: any).
    Window TopmostAt(int x, int y, Window below = 0);
    // Raw bytes of an 8-bit property, and its type.
    std::string Text(Window w, const char* prop, Atom* type = nullptr);
    // The items of a 32-bit property.
    std::vector<unsigned long> Longs(Window w, const char* prop);
    // Whether a fade-in has ended: the window is viewable and fully opaque
    // (a layered window at alpha 255 carries no _NET_WM_WINDOW_OPACITY, or
    // its full value).
    bool Opaque(Window w);
    Window SelectionOwner(const char* selection);
    // Once a window manager runs: true when it manages a new window (gives
    // it WM_STATE) within `ms`.
    bool WindowManagerReady(int ms = 5000);

    // The root's pixel at (x, y) as 0xRRGGBB.
    uint32_t Pixel(int x, int y);

private:
    Display* m_display;
};

}  // namespace testsupport
