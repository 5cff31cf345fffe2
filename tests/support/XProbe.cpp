/*
 * Acts as a separate X client that plays the user and inspects other programs' windows. Input
 * methods end in XSync, so the server has carried out their requests on return, though the
 * programs that receive the events may not have handled them yet. Queries ask the server afresh,
 * with Children and Property freeing what Xlib allocates. Apart from the destructor, methods use
 * m_display unchecked and need a connection that opened.
 */
#include "XProbe.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "xutil/X11ErrorTrap.h"

#include <chrono>
#include <thread>

namespace testsupport {

namespace {
// A list of windows from XQueryTree, freed with XFree.
struct Children {
    Children(Display* d, Window w) {
        Window root = 0, parent = 0;
        // A failed query counts as no children, so loops over the list do nothing.
        if (!XQueryTree(d, w, &root, &parent, &kids, &count)) count = 0;
    }
    ~Children() {
        if (kids) XFree(kids);
    }
    Children(const Children&) = delete;
    Children& operator=(const Children&) = delete;
    Window* kids = nullptr;
    unsigned count = 0;
};

// A property's items, freed with XFree; null data when it is missing.
struct Property {
    Property(Display* d, Window w, Atom prop, Atom type, long maxItems) {
        // maxItems counts 32-bit units whatever the format: 1024 allows 4096 bytes of text. The
        // rest is cut off, and `after` holds its size in bytes.
        if (XGetWindowProperty(d, w, prop, 0, maxItems, False, type, &actual, &format, &count, &after, &data) !=
            Success)
            data = nullptr;
    }
    ~Property() {
        if (data) XFree(data);
    }
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
};
}  // namespace

bool PollUntil(const std::function<bool()>& done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Windows of other clients can vanish between a listing and a query: the
// error must come back as a failed query, never end the test through Xlib's
// default handler. Queries that walk the tree trap it quietly.
XProbe::XProbe() {
    ktx11::X11ErrorTrap::InstallHandler();
    m_display = XOpenDisplay(nullptr);
}

XProbe::~XProbe() {
    if (m_display) XCloseDisplay(m_display);
}

Window XProbe::root() const { return DefaultRootWindow(m_display); }

// False creates a name the server does not know yet, so looking up a property nobody has set
// simply finds none.
Atom XProbe::A(const char* name) { return XInternAtom(m_display, name, False); }

void XProbe::MoveTo(int x, int y) {
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    XSync(m_display, False);
}

void XProbe::Warp(int x, int y) {
    XWarpPointer(m_display, None, root(), 0, 0, 0, 0, x, y);
    XSync(m_display, False);
}

void XProbe::Button(unsigned button, bool press) {
    XTestFakeButtonEvent(m_display, button, press ? True : False, CurrentTime);
    XSync(m_display, False);
}

void XProbe::Click(int x, int y, unsigned button) {
    MoveTo(x, y);
    Button(button, true);
    Button(button, false);
}

// A keycode carries no modifier: a capital letter needs Shift held around it, as Tap does.
void XProbe::Key(KeySym ks, bool press) {
    XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, ks), press ? True : False, CurrentTime);
    XSync(m_display, False);
}

void XProbe::Tap(KeySym ks, bool shift) {
    if (shift) Key(XK_Shift_L, true);
    Key(ks, true);
    Key(ks, false);
    if (shift) Key(XK_Shift_L, false);
}

void XProbe::Ctrl(KeySym ks) {
    Key(XK_Control_L, true);
    Tap(ks);
    Key(XK_Control_L, false);
}

void XProbe::Type(const std::string& text) {
    for (char c : text) {
        if (c == '.')
            Tap(XK_period);
        else if (c == '/')
            Tap(XK_slash);
        else if (c >= 'A' && c <= 'Z')
            Tap(XK_a + (c - 'A'), true);
        else
            Tap(static_cast<KeySym>(c));  // lower-case letters and digits are their own keysyms
    }
}

bool XProbe::Viewable(Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(m_display, w, &a) && a.map_state == IsViewable;
}

XProbe::Rect XProbe::Geometry(Window w) {
    XWindowAttributes a{};
    XGetWindowAttributes(m_display, w, &a);
    // a.x and a.y count from the parent, which may be a window manager's frame, so the window's
    // origin is translated to the root. Right and bottom are exclusive: x 100 and width 50 give
    // 100 to 150.
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(m_display, w, root(), 0, 0, &x, &y, &child);
    return Rect{x, y, x + a.width, y + a.height};
}

std::vector<Window> XProbe::TopLevels() {
    Children c(m_display, root());
    return std::vector<Window>(c.kids, c.kids + c.count);
}

std::vector<XProbe::Shown> XProbe::Mapped() {
    ktx11::X11ErrorTrap vanished(m_display);
    std::vector<Shown> out;
    for (Window w : TopLevels()) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(m_display, w, &a) || a.map_state != IsViewable) continue;
        out.push_back(Shown{w, a.x, a.y, a.width, a.height});
    }
    return out;
}

std::string XProbe::Title(Window w) {
    {
        Property p(m_display, w, A("_NET_WM_NAME"), A("UTF8_STRING"), 1024);
        if (p.data && p.format == 8) return std::string(reinterpret_cast<char*>(p.data), p.count);
    }
    Property name(m_display, w, XA_WM_NAME, XA_STRING, 1024);
    if (name.data && name.format == 8) return std::string(reinterpret_cast<char*>(name.data), name.count);
    return {};
}

// Looks at the root's direct children only; Titled also finds a window inside a window manager's
// frame. *found is left alone when nothing matches.
bool XProbe::FindTitled(const std::string& title, Shown* found) {
    for (const Shown& s : Mapped())
        if (Title(s.id) == title) {
            *found = s;
            return true;
        }
    return false;
}

bool XProbe::FindAt(int x, int y, int w, int h) {
    for (const Shown& s : Mapped())
        if (s.x == x && s.y == y && s.w == w && s.h == h) return true;
    return false;
}

Window XProbe::Titled(const std::string& title, bool viewable) {
    ktx11::X11ErrorTrap vanished(m_display);
    Window found = 0;
    std::function<void(Window, int)> walk = [&](Window w, int depth) {
        // The root is depth 0, a top-level window 1 and a window inside a frame 2; the walk goes
        // no deeper and stops at the first match.
        if (found || depth > 2) return;
        if (w != root() && Title(w) == title && (!viewable || Viewable(w))) {
            found = w;
            return;
        }
        Children c(m_display, w);
        for (unsigned i = 0; i < c.count; ++i) walk(c.kids[i], depth + 1);
    };
    walk(root(), 0);
    return found;
}

Window XProbe::TopmostAt(int x, int y, Window below) {
    ktx11::X11ErrorTrap vanished(m_display);
    Children c(m_display, root());
    // XQueryTree lists windows from bottom to top, so counting down starts at the topmost.
    // Reaching `below` ends the search, so only windows above it count.
    for (unsigned i = c.count; i-- > 0 && c.kids[i] != below;) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(m_display, c.kids[i], &a) || a.map_state != IsViewable) continue;
        if (x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height) return c.kids[i];
    }
    return 0;
}

std::string XProbe::Text(Window w, const char* prop, Atom* type) {
    Property p(m_display, w, A(prop), AnyPropertyType, 4096);
    std::string out;
    if (p.data && p.format == 8) out.assign(reinterpret_cast<char*>(p.data), p.count);
    // The type tells an empty property from a missing one, for which it is None.
    if (type) *type = p.data ? p.actual : None;
    return out;
}

std::vector<unsigned long> XProbe::Longs(Window w, const char* prop) {
    Property p(m_display, w, A(prop), AnyPropertyType, 4096);
    std::vector<unsigned long> out;
    // Xlib hands out format 32 items as longs, 8 bytes each on 64-bit Linux; the mask keeps the
    // low 32 bits, so 0xFFFFFFFF compares equal even if sign-extended.
    if (p.data && p.format == 32)
        for (unsigned long i = 0; i < p.count; ++i)
            out.push_back(reinterpret_cast<unsigned long*>(p.data)[i] & 0xFFFFFFFFul);
    return out;
}

bool XProbe::Opaque(Window w) {
    if (!w || !Viewable(w)) return false;
    const std::vector<unsigned long> v = Longs(w, "_NET_WM_WINDOW_OPACITY");
    // A window without the property counts as opaque; a lower value such as 0x7FFFFFFF, about
    // half, gives false.
    return v.empty() || v[0] == 0xFFFFFFFFul;
}

Window XProbe::SelectionOwner(const char* selection) { return XGetSelectionOwner(m_display, A(selection)); }

// Maps a small window and waits for WM_STATE, which a window manager sets on windows it manages.
// With none running, the result is false after `ms`.
bool XProbe::WindowManagerReady(int ms) {
    Window w = XCreateSimpleWindow(m_display, root(), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(m_display, w);
    XSync(m_display, False);
    const bool managed = PollUntil([&] { return !Longs(w, "WM_STATE").empty(); }, ms);
    XDestroyWindow(m_display, w);
    XSync(m_display, False);
    return managed;
}

uint32_t XProbe::Pixel(int x, int y) {
    XImage* img = XGetImage(m_display, root(), x, y, 1, 1, AllPlanes, ZPixmap);
    // Cannot be mistaken for a colour: real results are masked to 24 bits, so their top byte is 0.
    if (!img) return 0xDEADBEEF;
    const uint32_t p = static_cast<uint32_t>(XGetPixel(img, 0, 0)) & 0xFFFFFF;
    XDestroyImage(img);
    return p;
}

}  // namespace testsupport
