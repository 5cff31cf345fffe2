// A minimal system tray for tests: it takes _NET_SYSTEM_TRAY_S<screen>,
// announces itself (MANAGER), and embeds every icon window that asks to
// dock, XEmbed style, into a strip at the bottom right of the screen. It
// writes one line per event on stdout:
//   ready <tray window>
//   docked <icon window> <width>x<height>
//   undocked <icon window>
// Options: --argb (names a 32-bit visual in _NET_SYSTEM_TRAY_VISUAL and
// uses it for its own window), --slot N (the size it gives icons, default
// 24; an icon asking for more keeps its own size). Ends on SIGTERM.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Compared with data.l[1] of an opcode message, the field that says what the sender wants;
// data.l[2] then names the icon window.
constexpr long kRequestDock = 0;
constexpr long kXembedEmbeddedNotify = 0;

struct Slot {
    Window icon;
    int x;
};

}  // namespace

int main(int argc, char** argv) {
    bool argb = false;
    int slot = 24;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--argb")) argb = true;
        else if (!std::strcmp(argv[i], "--slot") && i + 1 < argc) slot = std::atoi(argv[++i]);
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "tray host: cannot open display\n");
        return 2;
    }
    int screen = DefaultScreen(d);
    Window root = RootWindow(d, screen);
    std::string selName = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
    Atom selection = XInternAtom(d, selName.c_str(), False);
    Atom opcode = XInternAtom(d, "_NET_SYSTEM_TRAY_OPCODE", False);
    Atom visualAtom = XInternAtom(d, "_NET_SYSTEM_TRAY_VISUAL", False);
    Atom manager = XInternAtom(d, "MANAGER", False);
    Atom xembed = XInternAtom(d, "_XEMBED", False);

    XVisualInfo vinfo = {};
    bool haveArgb = argb && XMatchVisualInfo(d, screen, 32, TrueColor, &vinfo);
    XSetWindowAttributes a = {};
    // The border pixel is set even though the border is 0 wide: a window whose depth differs from
    // its parent's fails with BadMatch if it inherits the parent's border. The same holds for the
    // colormap added below.
    unsigned long mask = CWBackPixel | CWBorderPixel | CWEventMask | CWOverrideRedirect;
    a.background_pixel = 0x404040;
    a.border_pixel = 0;
    a.override_redirect = True;
    // Substructure events report what happens to the icons inside the strip, structure events what
    // happens to the strip itself.
    a.event_mask = SubstructureNotifyMask | StructureNotifyMask;
    Visual* visual = DefaultVisual(d, screen);
    int depth = DefaultDepth(d, screen);
    if (haveArgb) {
        visual = vinfo.visual;
        depth = 32;
        a.colormap = XCreateColormap(d, root, visual, AllocNone);
        // In the 32-bit visual the top byte is alpha, so this is the same grey made fully opaque.
        a.background_pixel = 0xFF404040;
        mask |= CWColormap;
    }
    int sw = DisplayWidth(d, screen), sh = DisplayHeight(d, screen);
    // Leaves 3 pixels above and below an icon of slot size: the default slot of 24 gives a strip
    // 30 high, and a slot of 16 gives 28 because the height never assumes less than 22.
    const int stripW = 400, stripH = std::max(slot, 22) + 6;
    Window tray = XCreateWindow(d, root, sw - stripW, sh - stripH, stripW, stripH, 0, depth, InputOutput, visual, mask, &a);
    if (haveArgb) {
        // Xlib takes format 32 property data as an array of longs, so the ID has to sit in an
        // unsigned long even where that is 64 bits wide.
        unsigned long id = XVisualIDFromVisual(visual);
        XChangeProperty(d, tray, visualAtom, XA_VISUALID, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&id), 1);
    }
    XMapRaised(d, tray);

    XSetSelectionOwner(d, selection, tray, CurrentTime);
    // XSetSelectionOwner returns no result of its own, so the owner is read back before the tray
    // is announced.
    if (XGetSelectionOwner(d, selection) != tray) {
        std::fprintf(stderr, "tray host: another tray holds %s\n", selName.c_str());
        return 3;
    }
    XEvent ann = {};
    ann.xclient.type = ClientMessage;
    ann.xclient.window = root;
    ann.xclient.message_type = manager;
    ann.xclient.format = 32;
    ann.xclient.data.l[0] = CurrentTime;
    ann.xclient.data.l[1] = static_cast<long>(selection);
    ann.xclient.data.l[2] = static_cast<long>(tray);
    // Reaches the clients that selected StructureNotifyMask on the root, which is how a program
    // already waiting for a tray learns that one has come.
    XSendEvent(d, root, False, StructureNotifyMask, &ann);
    // The server has handled all of the above before the ready line goes out, so a reader may act
    // on that line at once. The flush matters because stdout is fully buffered when it is a pipe.
    XSync(d, False);
    std::printf("ready 0x%lx\n", tray);
    std::fflush(stdout);

    std::vector<Slot> slots;
    int nextX = 3;
    for (;;) {
        XEvent ev;
        XNextEvent(d, &ev);
        if (ev.type == ClientMessage && ev.xclient.message_type == opcode && ev.xclient.data.l[1] == kRequestDock) {
            Window icon = static_cast<Window>(ev.xclient.data.l[2]);
            XWindowAttributes attrs;
            if (!XGetWindowAttributes(d, icon, &attrs)) continue;
            // The slot is a lower limit for each side: with slot 16 an icon of 22 x 22 stays 22 x
            // 22, with slot 24 it grows to 24 x 24.
            int w = std::max(slot, attrs.width), h = std::max(slot, attrs.height);
            // Selected on the icon itself, so that its destruction or a move to another parent is
            // reported even after it has left the strip.
            XSelectInput(d, icon, StructureNotifyMask);
            // If this process ends, the server gives the icon back to the root instead of
            // destroying it along with the strip.
            XAddToSaveSet(d, icon);
            XReparentWindow(d, icon, tray, nextX, 3);
            XResizeWindow(d, icon, static_cast<unsigned>(w), static_cast<unsigned>(h));
            slots.push_back({icon, nextX});
            // Icons stand side by side with a gap of 2: one 24 wide at x = 3 puts the next at 29.
            nextX += w + 2;
            XMapRaised(d, icon);
            XEvent notify = {};
            notify.xclient.type = ClientMessage;
            notify.xclient.window = icon;
            notify.xclient.message_type = xembed;
            notify.xclient.format = 32;
            notify.xclient.data.l[0] = CurrentTime;
            notify.xclient.data.l[1] = kXembedEmbeddedNotify;
            notify.xclient.data.l[3] = static_cast<long>(tray);
            // With no event mask the message goes to the client that created the icon window. It
            // is sent after the reparenting, so the icon hears of its embedding once it is true.
            XSendEvent(d, icon, False, NoEventMask, &notify);
            XSync(d, False);
            std::printf("docked 0x%lx %dx%d\n", icon, w, h);
            std::fflush(stdout);
        } else if (ev.type == DestroyNotify || (ev.type == ReparentNotify && ev.xreparent.parent != tray)) {
            Window icon = ev.type == DestroyNotify ? ev.xdestroywindow.window : ev.xreparent.window;
            auto it = std::find_if(slots.begin(), slots.end(), [&](const Slot& s) { return s.icon == icon; });
            // A destroyed icon can be reported twice, through its own selection and through the
            // strip's. The first report removes the slot and the second ends here, so one undocked
            // line is written.
            if (it == slots.end()) continue;
            slots.erase(it);
            std::printf("undocked 0x%lx\n", icon);
            std::fflush(stdout);
        }
    }
}
