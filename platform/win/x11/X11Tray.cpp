/*
 * Gives each icon a window and asks the tray owning the selection to embed it. Icons stay in
 * m_icons from Add to Remove, with or without a tray; FindManager sets m_owner and m_trayVisual,
 * from which Dock builds an icon's window. HandleEvent drives the rest: a tray's start or end
 * docks or undocks the icons, Expose and size changes lead to Draw, and button events reach the
 * icon's handler. Entering and leaving an icon shows and hides one shared tip window, whose text
 * is found through m_tipIcon.
 */
#include "x11/X11Tray.h"

#include "x11/X11ErrorTrap.h"
#include "x11/X11KeyMap.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include "pango/PangoPtr.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <string>

namespace ktwin {

namespace {

constexpr long kSystemTrayRequestDock = 0;
constexpr unsigned long kXembedMapped = 1;
// Structure events report the tray resizing or reparenting the window; enter and leave events
// drive the tip.
constexpr long kIconEvents = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                             EnterWindowMask | LeaveWindowMask;
// Tip window: margins around the text, gap below the pointer (pixels).
constexpr int kTipPadX = 5, kTipPadY = 3, kTipGapY = 20;

// Copies the picture, so later changes to the caller's surface do not reach the icon. A null,
// failed or empty source gives null, which Draw takes as a missing picture.
CairoSurfacePtr CopyPicture(cairo_surface_t* src) {
    if (!src || cairo_surface_status(src) != CAIRO_STATUS_SUCCESS) return nullptr;
    int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    if (w <= 0 || h <= 0) return nullptr;
    CairoSurfacePtr copy = MakeImageSurface(CAIRO_FORMAT_ARGB32, w, h);
    CairoPtr cr = MakeCairo(copy.get());
    cairo_set_source_surface(cr.get(), src, 0, 0);
    // SOURCE replaces the target's pixels, alpha included, instead of blending over them.
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr.get());
    return copy;
}

// LayoutTip measures with this layout and DrawTip paints with it, so a change of font or text
// handling here keeps the window's size and its text in step.
PangoLayoutPtr TipLayout(cairo_t* cr, const std::wstring& text) {
    PangoLayoutPtr layout(pango_cairo_create_layout(cr));
    PangoFontDescriptionPtr font(pango_font_description_from_string("Arial 9"));
    pango_layout_set_font_description(layout.get(), font.get());
    std::string utf8 = Utf8FromWide(text);
    // Pango wants the length in UTF-8 bytes, not in characters.
    pango_layout_set_text(layout.get(), utf8.c_str(), static_cast<int>(utf8.size()));
    return layout;
}

}  // namespace

X11Tray::X11Tray(Display* display, int screen, const X11Properties& props)
    : m_display(display), m_screen(screen), m_root(RootWindow(display, screen)), m_props(props) {
    // Each X screen has its own tray selection: screen 0 gives _NET_SYSTEM_TRAY_S0.
    std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
    m_selection = XInternAtom(display, selection.c_str(), False);
    m_opcode = XInternAtom(display, "_NET_SYSTEM_TRAY_OPCODE", False);
    m_visualAtom = XInternAtom(display, "_NET_SYSTEM_TRAY_VISUAL", False);
    m_manager = XInternAtom(display, "MANAGER", False);
    m_xembedInfo = XInternAtom(display, "_XEMBED_INFO", False);
    m_xembed = XInternAtom(display, "_XEMBED", False);
    // A tray that starts later announces itself to the root's structure
    // listeners. The backend listens to root properties too: keep both.
    XWindowAttributes attrs;
    XGetWindowAttributes(display, m_root, &attrs);
    // XSelectInput replaces this client's whole mask on the window, hence the OR with the present
    // one. Selecting before FindManager means that a tray starting in between is still announced
    // to us.
    XSelectInput(display, m_root, attrs.your_event_mask | StructureNotifyMask);
    FindManager();
}

X11Tray::~X11Tray() {
    // Both lines destroy X windows, so the display must still be open here.
    m_tipWindow.reset();
    m_icons.clear();
}

// Looks up the present tray and its visual, but docks nothing; callers do that when m_owner is
// set. The owner belongs to another client and can vanish between any two requests, which is why
// the trap covers them all.
void X11Tray::FindManager() {
    X11ErrorTrap trap(m_display);
    m_owner = XGetSelectionOwner(m_display, m_selection);
    // Cleared first, so a tray that names no visual does not inherit the last tray's; 0 makes Dock
    // use the default visual.
    m_trayVisual = 0;
    if (m_owner == None) return;
    // Its end tells us when to wait for the next tray.
    XSelectInput(m_display, m_owner, StructureNotifyMask);
    auto visual = m_props.Longs(m_owner, m_visualAtom, XA_VISUALID);
    if (!visual.empty()) m_trayVisual = static_cast<VisualID>(visual[0]);
    if (trap.Failed()) m_owner = None;  // gone while we looked
}

NativeId X11Tray::Add(cairo_surface_t* big, cairo_surface_t* small, const std::wstring& tip,
                      Backend::TrayButtonHandler onButton) {
    auto icon = std::make_unique<Icon>();
    // Counting starts at 1, which leaves 0 free to mean "no tip shown" in m_tipIcon.
    icon->id = ++m_next;
    icon->tip = tip;
    icon->big = CopyPicture(big);
    icon->small = CopyPicture(small);
    icon->onButton = std::move(onButton);
    // The map takes the pointer, not the object, so this reference stays good after the move.
    Icon& ref = *icon;
    m_icons[icon->id] = std::move(icon);
    // Without a tray the icon just waits in the map; the id is valid either way, and HandleEvent
    // docks the icon when a tray appears.
    if (m_owner != None) Dock(ref);
    return ref.id;
}

void X11Tray::SetPictures(NativeId id, cairo_surface_t* big, cairo_surface_t* small) {
    auto it = m_icons.find(id);
    if (it == m_icons.end()) return;
    it->second->big = CopyPicture(big);
    it->second->small = CopyPicture(small);
    // Does nothing while the icon has no window; the new pictures are then used at the first
    // Expose after docking.
    Draw(*it->second);
}

void X11Tray::SetTip(NativeId id, const std::wstring& tip) {
    auto it = m_icons.find(id);
    if (it == m_icons.end()) return;
    Icon& icon = *it->second;
    if (icon.tip == tip) return;  // a blinking icon's tip changes once a second, not at every tick
    icon.tip = tip;
    if (icon.window) m_props.SetTitle(icon.window.get(), tip);
    // The tip is on the screen now, so the window must be fitted to the new text before it is
    // redrawn.
    if (m_tipIcon == id) {
        LayoutTip();
        DrawTip();
    }
    XFlush(m_display);
}

void X11Tray::Remove(NativeId id) {
    auto it = m_icons.find(id);
    if (it == m_icons.end()) return;
    if (m_tipIcon == id) HideTip();
    Undock(*it->second);
    m_icons.erase(it);
    XFlush(m_display);
}

Window X11Tray::IconWindow(NativeId id) const {
    auto it = m_icons.find(id);
    return it == m_icons.end() ? None : it->second->window.get();
}

// Builds a fresh window for the icon and sends the tray a dock request. The tray answers by
// reparenting and mapping the window, and the Expose that follows leads to Draw, so nothing is
// painted here.
void X11Tray::Dock(Icon& icon) {
    // A window's visual and depth are fixed when it is created, and the next tray may ask for
    // others, so an old window is not reused.
    Undock(icon);
    Display* d = m_display;
    icon.visual = DefaultVisual(d, m_screen);
    int depth = DefaultDepth(d, m_screen);
    icon.argb = false;
    if (m_trayVisual) {
        XVisualInfo templ = {};
        templ.visualid = m_trayVisual;
        templ.screen = m_screen;
        int count = 0;
        // Turns the tray's visual ID into a Visual and its depth. If the server knows no such
        // visual on this screen, the defaults set above stay.
        XFreePtr<XVisualInfo> infos(XGetVisualInfo(d, VisualIDMask | VisualScreenMask, &templ, &count));
        if (infos && count > 0) {
            icon.visual = infos.get()[0].visual;
            depth = infos.get()[0].depth;
            icon.argb = depth == 32;
        }
    }
    XSetWindowAttributes a = {};
    unsigned long mask = CWEventMask | CWBorderPixel;
    a.event_mask = kIconEvents;
    // Without a border pixel the border would be copied from the root, which fails with BadMatch
    // when the depths differ.
    a.border_pixel = 0;
    if (icon.visual != DefaultVisual(d, m_screen)) {
        // The root's colormap fits only the root's visual; a window with another visual needs one
        // made for it, or its creation fails with BadMatch.
        icon.colormap = XColormapHandle(d, XCreateColormap(d, m_root, icon.visual, AllocNone));
        a.colormap = icon.colormap.get();
        mask |= CWColormap;
    }
    if (icon.argb) {
        a.background_pixel = 0;  // transparent: the tray's own background shows
        mask |= CWBackPixel;
    } else {
        a.background_pixmap = ParentRelative;  // the tray's background behind the picture
        mask |= CWBackPixmap;
    }
    // Back to the size the new window is created with; ConfigureNotify is compared against these
    // fields.
    icon.width = icon.height = kMinIconSize;
    // Covers everything up to the dock request, because m_owner may disappear at any point on the
    // way.
    X11ErrorTrap trap(d);
    Window w = XCreateWindow(d, m_root, 0, 0, kMinIconSize, kMinIconSize, 0, depth, InputOutput, icon.visual, mask, &a);
    icon.window = XWindowHandle(d, w);

    XSizeHints size = {};
    size.flags = PMinSize | PBaseSize;
    size.min_width = size.min_height = kMinIconSize;
    size.base_width = size.base_height = kMinIconSize;
    XSetWMNormalHints(d, w, &size);
    m_props.SetTitle(w, icon.tip);
    // XEmbed version 0; the tray maps the window itself.
    m_props.SetLongs(w, m_xembedInfo, m_xembedInfo, {0, kXembedMapped});

    // The dock request carries the time, the opcode and our window's ID in its first three long
    // values.
    XEvent ev = {};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = m_owner;
    ev.xclient.message_type = m_opcode;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = CurrentTime;
    ev.xclient.data.l[1] = kSystemTrayRequestDock;
    ev.xclient.data.l[2] = static_cast<long>(w);
    XSendEvent(d, m_owner, False, NoEventMask, &ev);
    if (trap.Failed()) {
        // The tray went away meanwhile; its end (or the next tray) is on its way.
        icon.window.reset();
        icon.colormap.reset();
    }
}

// Destroys the icon's window but keeps its entry, pictures and tip, so Dock can bring it back
// later. Calling it for an icon without a window is harmless.
void X11Tray::Undock(Icon& icon) {
    if (m_tipIcon == icon.id) HideTip();
    if (!icon.window) return;
    // When a tray's window is destroyed, windows still embedded in it go too, so destroying ours
    // can raise an error that must not reach the default handler.
    X11ErrorTrap trap(m_display);
    icon.window.reset();  // the tray sees it go and drops its place
    icon.colormap.reset();
    (void)trap.Failed();
}

X11Tray::Icon* X11Tray::FromWindow(Window w) {
    // Icons waiting for a tray have no window, so None would otherwise match the first of them.
    if (w == None) return nullptr;
    for (auto& [id, icon] : m_icons)
        if (icon->window.get() == w) return icon.get();
    return nullptr;
}

void X11Tray::Draw(Icon& icon) {
    if (!icon.window) return;
    Display* d = m_display;
    X11ErrorTrap trap(d);
    // Repaints the tray's background, so the old picture does not show through the transparent
    // parts of the new one. An ARGB window is cleared to transparent below instead.
    if (!icon.argb) XClearWindow(d, icon.window.get());
    CairoSurfacePtr target(cairo_xlib_surface_create(d, icon.window.get(), icon.visual, icon.width, icon.height));
    CairoPtr context = MakeCairo(target.get());
    cairo_t* cr = context.get();
    if (icon.argb) {
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    // Up to 16 pixels the small picture is preferred, above that the big one; either stands in
    // when the other is missing.
    int side = std::min(icon.width, icon.height);
    cairo_surface_t* picture = side <= 16 ? (icon.small ? icon.small.get() : icon.big.get())
                                          : (icon.big ? icon.big.get() : icon.small.get());
    if (picture) {
        int pw = cairo_image_surface_get_width(picture), ph = cairo_image_surface_get_height(picture);
        // Scales the longer side to fit and centres the result: a 32 x 16 picture in a 22 x 22
        // window gets scale 0.6875, becomes 22 x 11 and starts at y = 5.5.
        double scale = static_cast<double>(side) / std::max(pw, ph);
        cairo_translate(cr, (icon.width - pw * scale) / 2.0, (icon.height - ph * scale) / 2.0);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
    }
    // The context goes before its surface, and cairo's drawing must be flushed out before XFlush
    // can send it.
    context.reset();
    cairo_surface_flush(target.get());
    target.reset();
    XFlush(d);
    (void)trap.Failed();
}

// Sorts the event by its window: root, tray, tip, then icons. Root events other than our tray's
// announcement return false, so the backend still sees them.
bool X11Tray::HandleEvent(XEvent& ev) {
    Window w = ev.xany.window;
    if (w == m_root) {
        // A MANAGER message carries the selection's atom in its second value; announcements for
        // other selections or screens are not ours.
        if (ev.type == ClientMessage && ev.xclient.message_type == m_manager &&
            static_cast<Atom>(ev.xclient.data.l[1]) == m_selection) {
            // A tray started (or replaced the old one): dock into it.
            FindManager();
            for (auto& [id, icon] : m_icons) {
                if (m_owner != None)
                    Dock(*icon);
                else
                    Undock(*icon);
            }
            XFlush(m_display);
            return true;
        }
        return false;
    }
    if (m_owner != None && w == m_owner) {
        if (ev.type == DestroyNotify && ev.xdestroywindow.window == m_owner) {
            m_owner = None;
            // The old windows are dropped before the search, so icons wait without one if no other
            // tray is found.
            for (auto& [id, icon] : m_icons) Undock(*icon);
            FindManager();  // another tray may already hold the selection
            if (m_owner != None)
                for (auto& [id, icon] : m_icons) Dock(*icon);
            XFlush(m_display);
        }
        return true;
    }
    if (m_tipWindow && w == m_tipWindow.get()) {
        if (ev.type == Expose && ev.xexpose.count == 0) DrawTip();
        return true;
    }
    Icon* icon = FromWindow(w);
    if (!icon) return false;
    switch (ev.type) {
    case Expose:
        // Expose events come in series; count is 0 in the last, so one full redraw serves them
        // all.
        if (ev.xexpose.count == 0) Draw(*icon);
        break;
    case ConfigureNotify:
        // A mere move changes no pixels and needs no redraw.
        if (ev.xconfigure.width != icon->width || ev.xconfigure.height != icon->height) {
            icon->width = ev.xconfigure.width;
            icon->height = ev.xconfigure.height;
            Draw(*icon);
        }
        break;
    case ReparentNotify:
        // Back on the root: the tray ended and handed the window back.
        if (ev.xreparent.parent == m_root) XUnmapWindow(m_display, w);
        break;
    case ButtonPress:
    case ButtonRelease: {
        const XButtonEvent& b = ev.xbutton;
        // Buttons beyond the third, such as the wheel, leave the switch here: they count as
        // handled, but the handler is not called and the tip stays.
        MouseButton button;
        if (b.button == Button1)
            button = MouseButton::Left;
        else if (b.button == Button2)
            button = MouseButton::Middle;
        else if (b.button == Button3)
            button = MouseButton::Right;
        else
            break;
        HideTip();
        Backend::TrayButtonHandler handler = icon->onButton;  // the handler may remove the icon
        if (handler) handler(button, ev.type == ButtonPress, b.x_root, b.y_root);
        break;
    }
    case EnterNotify:
        // Crossings caused by a pointer grab starting or ending have another mode and would show
        // the tip although the pointer did not move in.
        if (ev.xcrossing.mode == NotifyNormal) ShowTip(*icon, ev.xcrossing.x_root, ev.xcrossing.y_root);
        break;
    case LeaveNotify:
        if (m_tipIcon == icon->id) HideTip();
        break;
    default: break;  // XEmbed notices and the rest need no answer
    }
    return true;
}

void X11Tray::ShowTip(Icon& icon, int screenX, int screenY) {
    if (icon.tip.empty()) return;
    Display* d = m_display;
    // Made at the first tip and kept for later ones. It starts at 1 x 1 because LayoutTip sizes it
    // before it is mapped.
    if (!m_tipWindow) {
        XSetWindowAttributes a = {};
        // Keeps the window manager from framing, placing or focusing the tip.
        a.override_redirect = True;
        a.background_pixel = 0xFFFFE1;  // pale yellow, as tips usually are
        a.border_pixel = BlackPixel(d, m_screen);
        a.event_mask = ExposureMask;
        Window w = XCreateWindow(d, m_root, 0, 0, 1, 1, 1, DefaultDepth(d, m_screen), InputOutput,
                                 DefaultVisual(d, m_screen), CWOverrideRedirect | CWBackPixel | CWBorderPixel | CWEventMask,
                                 &a);
        m_tipWindow = XWindowHandle(d, w);
        m_props.SetLongs(w, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM,
                         {XInternAtom(d, "_NET_WM_WINDOW_TYPE_TOOLTIP", False)});
    }
    // Must be set before LayoutTip, which finds the text through it. The text itself is painted
    // when the Expose after mapping arrives.
    m_tipIcon = icon.id;
    m_tipAnchor = {screenX, screenY};
    LayoutTip();
    XMapRaised(d, m_tipWindow.get());
    XFlush(d);
}

void X11Tray::LayoutTip() {
    auto it = m_icons.find(m_tipIcon);
    if (it == m_icons.end() || !m_tipWindow) return;
    int tw = 0, th = 0;
    {
        // Measuring needs a cairo context but no room to paint, so one pixel is enough.
        CairoSurfacePtr scratch = MakeImageSurface(CAIRO_FORMAT_ARGB32, 1, 1);
        CairoPtr cr = MakeCairo(scratch.get());
        pango_layout_get_pixel_size(TipLayout(cr.get(), it->second->tip).get(), &tw, &th);
    }
    m_tipWidth = tw + 2 * kTipPadX;
    m_tipHeight = th + 2 * kTipPadY;
    int sw = DisplayWidth(m_display, m_screen), sh = DisplayHeight(m_display, m_screen);
    // Centred on the pointer but kept on the screen; the 2 is the one-pixel border on both sides.
    // A tip 110 wide at pointer x = 1900 on a 1920 screen would start at 1845 and is moved to
    // 1808.
    int x = std::clamp(m_tipAnchor.x - m_tipWidth / 2, 0, std::max(0, sw - m_tipWidth - 2));
    int y = m_tipAnchor.y + kTipGapY;
    // With the pointer at y = 1070 on a 1080 screen, a tip 20 high does not fit below and goes to
    // 1070 - 20 - 20 = 1030.
    if (y + m_tipHeight + 2 > sh) y = std::max(0, m_tipAnchor.y - kTipGapY - m_tipHeight);  // a tray at the bottom
    XMoveResizeWindow(m_display, m_tipWindow.get(), x, y, static_cast<unsigned>(m_tipWidth),
                      static_cast<unsigned>(m_tipHeight));
}

void X11Tray::DrawTip() {
    auto it = m_icons.find(m_tipIcon);
    if (it == m_icons.end() || !m_tipWindow) return;
    Display* d = m_display;
    XClearWindow(d, m_tipWindow.get());
    CairoSurfacePtr target(
        cairo_xlib_surface_create(d, m_tipWindow.get(), DefaultVisual(d, m_screen), m_tipWidth, m_tipHeight));
    {
        CairoPtr cr = MakeCairo(target.get());
        cairo_set_source_rgb(cr.get(), 0, 0, 0);
        cairo_move_to(cr.get(), kTipPadX, kTipPadY);
        pango_cairo_show_layout(cr.get(), TipLayout(cr.get(), it->second->tip).get());
    }
    cairo_surface_flush(target.get());
    target.reset();
    XFlush(d);
}

void X11Tray::HideTip() {
    // Called from many places, often with no tip shown. The window is only unmapped, ready for the
    // next ShowTip.
    if (m_tipIcon == 0) return;
    m_tipIcon = 0;
    if (m_tipWindow) XUnmapWindow(m_display, m_tipWindow.get());
}

}  // namespace ktwin
