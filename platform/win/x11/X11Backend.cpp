/*
 * Gives a Windows-style window core its surfaces, input, tray, clipboard and screen access on an X
 * server. Core calls look a surface up by id, store the wanted state in its X11Surface and send
 * requests. Events return through DispatchPending into Dispatch, which updates the same record and
 * tells the sink. Because both directions write that record, request serials kept in it separate
 * stale events from news. m_surfaces owns the records and m_byWindow points into them, so both
 * maps must change together. Whether a window manager runs decides between asking it and acting
 * directly.
 */
#include "x11/X11Backend.h"

#include "x11/X11BackendFactory.h"
#include "x11/X11ErrorTrap.h"
#include "x11/X11KeyMap.h"
#include "xutil/X11Monitor.h"
#include "resources/IconPixels.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>

namespace ktwin {

namespace {

// Dispatch relies on this selection: StructureNotifyMask brings the configure, map, unmap and
// reparent events, and PropertyChangeMask the WM_STATE changes. Without one of them the surface
// record would silently go stale.
constexpr long kSurfaceEvents = ExposureMask | StructureNotifyMask | FocusChangeMask | KeyPressMask |
                                KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                                EnterWindowMask | LeaveWindowMask | PropertyChangeMask;
// A pointer grab accepts pointer events only, so this is the pointer part of kSurfaceEvents; a key
// or exposure bit here would make XGrabPointer fail with BadValue.
constexpr unsigned kGrabEvents =
    ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// At least 1, because X refuses windows of zero size: left 10 and right 10 give a width of 1, not
// 0. Use Empty to learn whether the rectangle really has an area.
unsigned Width(const RECT& r) { return static_cast<unsigned>(std::max<LONG>(1, r.right - r.left)); }
unsigned Height(const RECT& r) { return static_cast<unsigned>(std::max<LONG>(1, r.bottom - r.top)); }

// Program name for WM_CLASS: the executable's file name.
std::string ProgramName() {
    char path[4096];
    // readlink does not terminate its result, so one byte of the buffer is held back for the zero
    // written below.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "ktwin";
    path[n] = 0;
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Motif hints: decorations only, none of them.
struct MotifHints {
    unsigned long flags = 2;  // MWM_HINTS_DECORATIONS
    // The fields are longs although the property has 32-bit items: Xlib takes format-32 data as an
    // array of long, whatever the size of long is.
    unsigned long functions = 0;
    unsigned long decorations = 0;
    long inputMode = 0;
    unsigned long status = 0;
};

}  // namespace

// ---------------------------------------------------------------- set-up

std::unique_ptr<Backend> CreateX11Backend() {
    X11ErrorTrap::InstallHandler();
    XDisplayPtr display(XOpenDisplay(nullptr));
    // With no reachable display the result is null, and no backend is constructed.
    if (!display) return nullptr;
    return std::make_unique<X11Backend>(std::move(display));
}

namespace {
// Registration happens as a side effect of initialising this constant. The constructor mentions
// the variable so that it does not count as unused.
const bool registered = RegisterBackendFactory("x11", [] { return CreateX11Backend(); });
}  // namespace

X11Backend::X11Backend(XDisplayPtr display, bool allowShm)
    : m_display(std::move(display)),
      m_screen(DefaultScreen(m_display.get())),
      m_root(RootWindow(m_display.get(), m_screen)),
      m_atoms(m_display.get()),
      m_props(m_display.get(), m_atoms),
      m_foreign(m_display.get(), m_atoms, m_props),
      m_cursors(m_display.get()),
      m_imagePool(m_display.get(), allowShm && ShmImage::Available(m_display.get())),
      m_screenCopier(m_display.get(), m_imagePool, [this] { DispatchPending(); }) {
    (void)registered;
    Display* d = m_display.get();
    X11ErrorTrap::InstallHandler();
    int ev = 0, err = 0, major = 0, minor = 0;
    // Input shapes came with SHAPE 1.1.
    m_hasShape = XShapeQueryExtension(d, &ev, &err) && XShapeQueryVersion(d, &major, &minor) &&
                 (major > 1 || (major == 1 && minor >= 1));
    // The 32-bit TrueColor visual is the one with room for an alpha channel; without it per-pixel
    // alpha requests fall back to the default visual.
    m_hasArgbVisual = XMatchVisualInfo(d, m_screen, 32, TrueColor, &m_argbVisual);
    // A compositing manager owns a selection named after its screen, for example _NET_WM_CM_S0 on
    // screen 0. CompositorRunning asks for the owner of this atom.
    std::string cm = "_NET_WM_CM_S" + std::to_string(m_screen);
    m_compositorSelection = XInternAtom(d, cm.c_str(), False);
    // Held keys repeat as presses only, as on Windows.
    XkbSetDetectableAutoRepeat(d, True, nullptr);
    // Root properties tell when a window manager comes or goes.
    XSelectInput(d, m_root, PropertyChangeMask);

    XSetLocaleModifiers("");
    m_im.reset(XOpenIM(d, nullptr, nullptr, nullptr));
    // A missing input method must not stop the keyboard. The second attempt asks for Xlib's
    // built-in handling; if that fails too, m_im stays null, surfaces get no input context, and
    // OnKey uses plain XLookupString.
    if (!m_im) {
        XSetLocaleModifiers("@im=none");
        m_im.reset(XOpenIM(d, nullptr, nullptr, nullptr));
    }
    // Non-blocking matters: Wait empties this descriptor by reading until a read fails, and would
    // hang there if the read could block.
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Fetched before any surface exists, so CreateNativeWindow can give the cursor to the first
    // window as well.
    m_cursor = m_cursors.Get(CursorSpec{});
}

// The order follows the dependencies: the lookup map holds bare pointers into the surfaces, and
// the surfaces hold input contexts that must be gone before the input method closes. The display
// outlives them all, and the sync lets the server finish the destruction requests.
X11Backend::~X11Backend() {
    m_confineWindow.reset();
    m_byWindow.clear();
    m_surfaces.clear();
    m_im.reset();
    if (m_display) XSync(m_display.get(), False);
    if (m_wakeFd >= 0) close(m_wakeFd);
}

X11Surface* X11Backend::Find(NativeId id) const {
    auto it = m_surfaces.find(id);
    return it == m_surfaces.end() ? nullptr : it->second.get();
}

X11Surface* X11Backend::FromWindow(Window w) const {
    auto it = m_byWindow.find(w);
    return it == m_byWindow.end() ? nullptr : it->second;
}

// An id that is not one of our surfaces is taken to be the X window number of another client. Our
// own ids need the lookup, since SetPerPixelAlpha may have put a different X window behind the id.
Window X11Backend::ToXWindow(NativeId id) const {
    if (X11Surface* s = Find(id)) return s->window.get();
    return static_cast<Window>(id);
}

NativeId X11Backend::FromXWindow(Window w) const {
    if (X11Surface* s = FromWindow(w)) return s->id;
    return static_cast<NativeId>(w);
}

// Unlike ToXWindow, this gives None for an id that is not one of our surfaces.
Window X11Backend::XWindowOf(NativeId surface) const {
    X11Surface* s = Find(surface);
    return s ? s->window.get() : None;
}

// m_wmState caches the answer: below 0 not known, 0 no manager, 1 manager present. Dispatch sets
// it back to -1 when the root property changes, so the server is asked again at the next call.
bool X11Backend::WindowManagerRunning() {
    if (m_wmState < 0) {
        m_wmState = 0;
        auto check = m_props.Longs(m_root, m_atoms._NET_SUPPORTING_WM_CHECK, XA_WINDOW);
        if (!check.empty()) {
            // The root property names a check window, and that window must name itself in the same
            // property. A property left behind by a manager that has ended fails this second test.
            auto self = m_props.Longs(static_cast<Window>(check[0]), m_atoms._NET_SUPPORTING_WM_CHECK, XA_WINDOW);
            m_wmState = !self.empty() && self[0] == check[0];
        }
    }
    return m_wmState == 1;
}

// Not cached: each call is a round trip to the server, and the answer may change between two
// calls.
bool X11Backend::CompositorRunning() {
    return XGetSelectionOwner(m_display.get(), m_compositorSelection) != None;
}

// ---------------------------------------------------------------- surfaces

NativeId X11Backend::CreateSurface(const SurfaceParams& params) {
    auto owned = std::make_unique<X11Surface>();
    X11Surface& s = *owned;
    s.params = params;
    s.rect = params.rect;
    // rect keeps what the program asked for, xRect what the X window really has. A rect of {100,
    // 50, 100, 50} gives an xRect of {100, 50, 101, 51}.
    s.xRect = {params.rect.left, params.rect.top, params.rect.left + static_cast<LONG>(Width(params.rect)),
               params.rect.top + static_cast<LONG>(Height(params.rect))};
    CreateNativeWindow(s);
    // The id is the number of the first X window and stays the surface's name for life, even when
    // that window is replaced.
    s.id = static_cast<NativeId>(s.window.get());
    // The bare pointer stays good when ownership moves into m_surfaces, because the surface itself
    // remains at the same heap address.
    m_byWindow[s.window.get()] = &s;
    m_surfaces[s.id] = std::move(owned);
    XFlush(m_display.get());
    return s.id;
}

// Serves both CreateSurface and SetPerPixelAlpha, so it must rebuild the window entirely from the
// stored record: title, icon, shape and opacity set earlier have to reappear on a replacement. It
// leaves the window unmapped; UpdateMapping does the mapping.
void X11Backend::CreateNativeWindow(X11Surface& s) {
    Display* d = m_display.get();
    // All three are needed: the request, a visual that can carry alpha, and a compositor to blend
    // it. The result is stored so SetPerPixelAlpha can tell whether a new window is necessary.
    s.argb = s.params.perPixelAlpha && m_hasArgbVisual && CompositorRunning();
    XSetWindowAttributes a = {};
    unsigned long mask = CWBackPixmap | CWBorderPixel | CWBitGravity | CWEventMask;
    a.background_pixmap = None;  // no server-side clearing: the core presents every exposed part
    // Must be given explicitly. A window whose depth differs from its parent's cannot inherit the
    // border, and creation would fail with BadMatch; the colormap set below is needed for the same
    // reason.
    a.border_pixel = 0;
    // On a resize the server keeps the old contents at the top left corner instead of discarding
    // them, so less has to be drawn again.
    a.bit_gravity = NorthWestGravity;
    a.event_mask = kSurfaceEvents;
    if (s.argb) {
        s.visual = m_argbVisual.visual;
        s.depth = 32;
        s.colormap = XColormapHandle(d, XCreateColormap(d, m_root, s.visual, AllocNone));
        a.colormap = s.colormap.get();
        mask |= CWColormap;
    } else {
        s.visual = DefaultVisual(d, m_screen);
        s.depth = DefaultDepth(d, m_screen);
    }
    if (m_cursor != None) {
        a.cursor = m_cursor;
        mask |= CWCursor;
    }
    Window w = XCreateWindow(d, m_root, s.xRect.left, s.xRect.top, Width(s.xRect), Height(s.xRect), 0, s.depth,
                             InputOutput, s.visual, mask, &a);
    s.window = XWindowHandle(d, w);
    s.parent = m_root;
    XGCValues gcv = {};
    // Otherwise copies from a pixmap or window through this context would add GraphicsExpose or
    // NoExpose events to the queue.
    gcv.graphics_exposures = False;
    s.gc = XGcHandle(d, XCreateGC(d, w, GCGraphicsExposures, &gcv));
    // Dropped here and not handed to ReleaseImage: visual and depth already describe the new
    // window, so the pool would be told the wrong format for the old image.
    s.image.reset();

    if (m_im) {
        // These styles leave preedit and status display to the input method itself, so no drawing
        // callbacks are needed here.
        s.ic.reset(XCreateIC(m_im.get(), XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, w,
                             XNFocusWindow, w, nullptr));
        // The input method may need further events. XGetICValues returns null on success, and
        // XSelectInput replaces the whole mask, so the extra bits are joined to our own.
        long filter = 0;
        if (s.ic && !XGetICValues(s.ic.get(), XNFilterEvents, &filter, nullptr) && filter)
            XSelectInput(d, w, kSurfaceEvents | filter);
    }
    ApplyProperties(s);
    ApplyShape(s);
    ApplyOpacity(s);
}

// Our position and size are the program's own: window managers honour
// user-specified ones instead of placing the window themselves. A window
// without a sizing frame also says that its size is fixed (minimum =
// maximum); a tiling window manager then leaves it floating at that size
// instead of stretching it over a tile, where the program's layout (child
// windows placed for the dialog's own size) would no longer hold.
void X11Backend::ApplySizeHints(X11Surface& s, bool fixed) {
    XSizeHints size = {};
    size.flags = USPosition | PPosition | USSize | PSize;
    size.x = s.xRect.left;
    size.y = s.xRect.top;
    size.width = static_cast<int>(Width(s.xRect));
    size.height = static_cast<int>(Height(s.xRect));
    // SetGeometry passes fixed as false while a managed window is being resized; leaving out both
    // limit flags lifts the limits, since the hints are replaced as a whole.
    if (fixed && s.params.fixedSize) {
        size.flags |= PMinSize | PMaxSize;
        size.min_width = size.max_width = size.width;
        size.min_height = size.max_height = size.height;
    }
    XSetWMNormalHints(m_display.get(), s.window.get(), &size);
}

void X11Backend::ApplyProperties(X11Surface& s) {
    Display* d = m_display.get();
    Window w = s.window.get();

    ApplySizeHints(s);

    XWMHints hints = {};
    hints.flags = InputHint | StateHint;
    // Tells a window manager that a noActivate surface does not want keyboard focus; Activate
    // refuses such surfaces too.
    hints.input = s.params.noActivate ? False : True;
    hints.initial_state = NormalState;
    XSetWMHints(d, w, &hints);

    static const std::string program = ProgramName();
    std::string resClass = program;
    // WM_CLASS holds an instance and a class name, the latter with a capital by custom: a program
    // file named demo gives demo and Demo.
    if (!resClass.empty()) resClass[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(resClass[0])));
    XClassHint cls;
    cls.res_name = const_cast<char*>(program.c_str());
    cls.res_class = const_cast<char*>(resClass.c_str());
    XSetClassHint(d, w, &cls);

    // What is announced here must be handled in OnClientMessage. A manager that gets no answer to
    // its ping may treat the window as hung.
    Atom protocols[] = {m_atoms.WM_DELETE_WINDOW, m_atoms._NET_WM_PING};
    XSetWMProtocols(d, w, protocols, 2);
    m_props.SetLongs(w, m_atoms._NET_WM_PID, XA_CARDINAL, {static_cast<unsigned long>(getpid())});
    // The process id set above has meaning only together with the machine it belongs to, so the
    // host name goes along with it.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0)
        XChangeProperty(d, w, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<unsigned char*>(host), static_cast<int>(std::strlen(host)));
    m_props.SetTitle(w, s.params.title);

    Atom type = s.params.toolWindow ? m_atoms._NET_WM_WINDOW_TYPE_UTILITY : m_atoms._NET_WM_WINDOW_TYPE_NORMAL;
    m_props.SetLongs(w, m_atoms._NET_WM_WINDOW_TYPE, XA_ATOM, {type});
    MotifHints motif;
    XChangeProperty(d, w, m_atoms._MOTIF_WM_HINTS, m_atoms._MOTIF_WM_HINTS, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&motif), 5);
    // ToXWindow lets the owner be a window of another client as well as one of our surfaces.
    if (s.params.owner) XSetTransientForHint(d, w, ToXWindow(s.params.owner));
    if (!s.icon.empty()) m_props.SetLongs(w, m_atoms._NET_WM_ICON, XA_CARDINAL, s.icon);
    ApplyNetWmState(s);
}

// The match is exact: on a 1920 x 1080 screen {0, 0, 1920, 1080} passes, {0, 0, 1920, 1079} does
// not.
bool X11Backend::CoversScreen(const RECT& r) {
    if (r.left != 0 || r.top != 0) return false;
    SIZE size = ScreenSize();
    return r.right == size.cx && r.bottom == size.cy;
}

// Two routes lead to the same state. A mapped window under a manager sends requests, as the
// manager owns the property by then; otherwise the property is written directly, and a manager
// reads it when the window is mapped.
void X11Backend::ApplyNetWmState(X11Surface& s) {
    Window w = s.window.get();
    // Only a topmost surface that covers the screen counts as fullscreen. The result is remembered
    // so SetGeometry can see when a new rectangle changes it.
    s.fullscreen = s.params.topmost && CoversScreen(s.rect);
    if (s.mapped && WindowManagerRunning()) {
        // A managed window's state changes through requests to the manager.
        m_props.SendToRoot(m_root, w, m_atoms._NET_WM_STATE, s.params.topmost ? 1 : 0,
                           static_cast<long>(m_atoms._NET_WM_STATE_ABOVE), 0, 1);
        m_props.SendToRoot(m_root, w, m_atoms._NET_WM_STATE, s.fullscreen ? 1 : 0,
                           static_cast<long>(m_atoms._NET_WM_STATE_FULLSCREEN), 0, 1);
        if (s.params.toolWindow)
            m_props.SendToRoot(m_root, w, m_atoms._NET_WM_STATE, 1,
                               static_cast<long>(m_atoms._NET_WM_STATE_SKIP_TASKBAR),
                               static_cast<long>(m_atoms._NET_WM_STATE_SKIP_PAGER), 1);
        return;
    }
    std::vector<unsigned long> state;
    if (s.params.topmost) state.push_back(m_atoms._NET_WM_STATE_ABOVE);
    if (s.fullscreen) state.push_back(m_atoms._NET_WM_STATE_FULLSCREEN);
    if (s.params.toolWindow) {
        state.push_back(m_atoms._NET_WM_STATE_SKIP_TASKBAR);
        state.push_back(m_atoms._NET_WM_STATE_SKIP_PAGER);
    }
    // This replaces the whole list, so an empty vector also clears states that no longer apply.
    m_props.SetLongs(w, m_atoms._NET_WM_STATE, XA_ATOM, state);
    // A mapped window gets this far only without a manager, and then nobody else puts it on top.
    if (s.mapped && s.params.topmost) XRaiseWindow(m_display.get(), w);
}

// Sets the drawn outline and the input area alike, so clicks outside the shape reach whatever lies
// below. hasShape with no rectangles is not the same as no shape: the region is then empty, and
// nothing is seen or clicked.
void X11Backend::ApplyShape(X11Surface& s) {
    if (!m_hasShape) return;
    Display* d = m_display.get();
    Window w = s.window.get();
    if (!s.hasShape) {
        // A mask of None removes the shape and gives back the full rectangle.
        XShapeCombineMask(d, w, ShapeBounding, 0, 0, None, ShapeSet);
        XShapeCombineMask(d, w, ShapeInput, 0, 0, None, ShapeSet);
        return;
    }
    std::vector<XRectangle> rects;
    rects.reserve(s.shape.size());
    for (const RECT& r : s.shape) {
        // Must come before the casts below: a negative width turned into an unsigned short would
        // become a large one.
        if (Empty(r)) continue;
        XRectangle xr;
        // X rectangles have 16-bit fields. A left of -40000 becomes -32768 and a width of 70000
        // becomes 65535; a bare cast would wrap to an unrelated value.
        xr.x = static_cast<short>(std::clamp<LONG>(r.left, SHRT_MIN, SHRT_MAX));
        xr.y = static_cast<short>(std::clamp<LONG>(r.top, SHRT_MIN, SHRT_MAX));
        xr.width = static_cast<unsigned short>(std::min<LONG>(r.right - r.left, USHRT_MAX));
        xr.height = static_cast<unsigned short>(std::min<LONG>(r.bottom - r.top, USHRT_MAX));
        rects.push_back(xr);
    }
    XShapeCombineRectangles(d, w, ShapeBounding, 0, 0, rects.data(), static_cast<int>(rects.size()), ShapeSet,
                            Unsorted);
    XShapeCombineRectangles(d, w, ShapeInput, 0, 0, rects.data(), static_cast<int>(rects.size()), ShapeSet,
                            Unsorted);
}

void X11Backend::ApplyOpacity(X11Surface& s) {
    // A missing property means fully opaque, so 255 removes it. Other values repeat their byte
    // four times: 128 becomes 0x80808080.
    if (s.params.opacity == 255) {
        m_props.Delete(s.window.get(), m_atoms._NET_WM_WINDOW_OPACITY);
        return;
    }
    // The property scales 0..255 to the full 32-bit range.
    unsigned long value = static_cast<unsigned long>(s.params.opacity) * 0x01010101ul;
    m_props.SetLongs(s.window.get(), m_atoms._NET_WM_WINDOW_OPACITY, XA_CARDINAL, {value});
}

void X11Backend::DestroySurface(NativeId surface) {
    X11Surface* s = Find(surface);
    if (!s) return;
    // Release the pointer while the surface still exists, so the grab record does not keep naming
    // a dead id.
    if (m_grabSurface == surface) UngrabPointer();
    // Its frame goes when the window manager has seen the window go. A
    // window withdrawn just before (a dialog hides, then is destroyed) still
    // has its frame on the screen too: the next screen copy waits for both.
    if ((s->mapped || s->unmapPending) && s->parent != m_root && s->parent != None)
        m_screenCopier.FrameLeaving(s->parent);
    if (s->mapped || s->unmapPending) m_screenCopier.SurfaceUnmapped();
    // From here on the order counts: the image goes back while visual and depth can still be read,
    // the lookup entry goes next, and erasing the owner last frees the object s points to.
    ReleaseImage(*s);
    m_byWindow.erase(s->window.get());
    m_surfaces.erase(surface);
    // Gone for every client when this returns (a search by title must no
    // longer find it).
    XSync(m_display.get(), False);
}

// Turns the wanted state into a map or unmap request, and does nothing if the window is already
// there. The setters change their fields first and then call this, so none of them needs to know
// whether a request is due.
void X11Backend::UpdateMapping(X11Surface& s) {
    bool want = s.WantMapped();
    if (want == s.mapped) return;
    Display* d = m_display.get();
    // Taken before the request is sent, so it is the number of the first request below.
    // OnMapChange drops events with a smaller serial, which report the state before this change.
    s.stateSerial = NextRequest(d);
    if (want) {
        XMapWindow(d, s.window.get());
        if (s.params.topmost && !WindowManagerRunning()) XRaiseWindow(d, s.window.get());
        // The window returns before its frame was gone, so the screen copier is told to stop
        // expecting that frame to leave.
        if (s.unmapPending) m_screenCopier.FrameKept(s.parent);
        s.unmapPending = false;
    } else if (WindowManagerRunning()) {
        // Besides unmapping, this sends the root a synthetic UnmapNotify, which is how a manager
        // learns that the window is withdrawn and not just minimised. A plain unmap would say
        // nothing for a window that is iconic already.
        XWithdrawWindow(d, s.window.get(), m_screen);
        s.unmapPending = s.parent != m_root && s.parent != None;
        if (s.unmapPending) m_screenCopier.FrameLeaving(s.parent);
        m_screenCopier.SurfaceUnmapped();
    } else {
        XUnmapWindow(d, s.window.get());
        m_screenCopier.SurfaceUnmapped();
    }
    s.mapped = want;
}

void X11Backend::SetGeometry(NativeId surface, const RECT& screen) {
    X11Surface* s = Find(surface);
    if (!s) return;
    s->rect = screen;
    // An empty surface is unmapped; the X window keeps its last size, since
    // X has no 0 x 0 windows.
    if (!Empty(screen) && !Same(screen, s->xRect)) {
        const bool resized = Width(screen) != Width(s->xRect) || Height(screen) != Height(s->xRect);
        s->xRect = screen;
        // A fixed size moves with the program's own resizes. While a window
        // manager has the window, the limits are lifted for the request and
        // set again once it is done (OnConfigure): new limits sent before
        // the request would let the manager resize the window on its own
        // first, and after it would hold the window to the old size.
        if (resized && s->params.fixedSize) {
            s->refixSize = s->mapped;
            ApplySizeHints(*s, !s->mapped);
        }
        // Marks this request for OnConfigure, which ignores answers to earlier ones. Without it a
        // quick series of moves would be undone by its own late events.
        s->geometrySerial = NextRequest(m_display.get());
        XMoveResizeWindow(m_display.get(), s->window.get(), screen.left, screen.top, Width(screen), Height(screen));
    }
    // The fullscreen state depends on the rectangle, so it is refreshed when a topmost surface
    // starts or stops covering the screen.
    if (s->params.topmost && s->fullscreen != CoversScreen(screen)) ApplyNetWmState(*s);
    // Going to or from an empty size may change whether the window should be mapped at all.
    UpdateMapping(*s);
    XFlush(m_display.get());
}

// The user time is written before mapping, because the manager reads it when the window appears.
// With activation wanted but no event time known, the property is deleted, so a 0 left by an
// earlier quiet Show cannot hold back the focus.
void X11Backend::Show(NativeId surface, bool activate) {
    X11Surface* s = Find(surface);
    if (!s) return;
    bool wasMapped = s->mapped;
    s->shown = true;
    s->iconic = false;
    if (!wasMapped) {
        // A user time of 0 asks the window manager not to focus it on map.
        if (activate && m_lastTime != CurrentTime)
            m_props.SetLongs(s->window.get(), m_atoms._NET_WM_USER_TIME, XA_CARDINAL, {m_lastTime});
        else if (!activate)
            m_props.SetLongs(s->window.get(), m_atoms._NET_WM_USER_TIME, XA_CARDINAL, {0});
        else
            m_props.Delete(s->window.get(), m_atoms._NET_WM_USER_TIME);
    }
    UpdateMapping(*s);
    if (activate && s->mapped)
        Activate(surface);
    else
        XFlush(m_display.get());
}

void X11Backend::Hide(NativeId surface) {
    X11Surface* s = Find(surface);
    if (!s) return;
    s->shown = false;
    s->iconic = false;
    UpdateMapping(*s);
    XFlush(m_display.get());
}

void X11Backend::Iconify(NativeId surface) {
    X11Surface* s = Find(surface);
    if (!s) return;
    if (s->mapped && WindowManagerRunning()) {
        s->iconic = true;
        // The record is brought to its final state here, iconic and not mapped. The UnmapNotify
        // that follows then matches it, and the sink is not told of a change the program made
        // itself.
        s->stateSerial = NextRequest(m_display.get());
        XIconifyWindow(m_display.get(), s->window.get(), m_screen);
        s->mapped = false;
    } else {
        // Without a window manager there is nothing to minimise to: the
        // window goes away until it is restored.
        s->iconic = true;
        UpdateMapping(*s);
    }
    XFlush(m_display.get());
}

void X11Backend::SetTitle(NativeId surface, const std::wstring& title) {
    X11Surface* s = Find(surface);
    if (!s) return;
    s->params.title = title;
    m_props.SetTitle(s->window.get(), title);
    // Other processes find windows by title (FindWindow), and SetWindowText
    // is done for them when it returns. XFlush only queues the change on the
    // socket, and the server may answer another client's search first; the
    // round trip makes the new title the server's before we return.
    XSync(m_display.get(), False);
}

void X11Backend::SetTopmost(NativeId surface, bool topmost) {
    X11Surface* s = Find(surface);
    if (!s || s->params.topmost == topmost) return;
    s->params.topmost = topmost;
    ApplyNetWmState(*s);
    XFlush(m_display.get());
}

void X11Backend::RaiseTopmostAbove(X11Surface* except) {
    if (WindowManagerRunning()) return;  // the manager keeps the ABOVE band on top
    // Without a manager a raised normal window would cover topmost ones, so these are raised again
    // after it.
    for (auto& [id, other] : m_surfaces)
        if (other.get() != except && other->mapped && other->params.topmost)
            XRaiseWindow(m_display.get(), other->window.get());
}

void X11Backend::Raise(NativeId surface) {
    X11Surface* s = Find(surface);
    if (!s) return;
    XRaiseWindow(m_display.get(), s->window.get());
    if (!s->params.topmost) RaiseTopmostAbove(s);
    XFlush(m_display.get());
}

// Needs a mapped surface that accepts activation and otherwise does nothing. With a manager this
// is a request, carrying source 1 for an application and the last event time, and the manager may
// decline it; the sink learns the outcome from FocusIn.
void X11Backend::Activate(NativeId surface) {
    X11Surface* s = Find(surface);
    if (!s || !s->mapped || s->params.noActivate) return;
    Display* d = m_display.get();
    XRaiseWindow(d, s->window.get());
    if (!s->params.topmost) RaiseTopmostAbove(s);
    if (WindowManagerRunning()) {
        m_props.SendToRoot(m_root, s->window.get(), m_atoms._NET_ACTIVE_WINDOW, 1, static_cast<long>(m_lastTime),
                           0);
        XFlush(d);
    } else {
        X11ErrorTrap trap(d);  // not viewable yet: BadMatch, harmless
        XSetInputFocus(d, s->window.get(), RevertToParent, CurrentTime);
    }
}

void X11Backend::SetShape(NativeId surface, const std::vector<RECT>* rects) {
    X11Surface* s = Find(surface);
    if (!s) return;
    // A null pointer removes the shape, whereas an empty vector sets an empty one. The copy is
    // kept for a later replacement window.
    s->hasShape = rects != nullptr;
    s->shape = rects ? *rects : std::vector<RECT>();
    ApplyShape(*s);
    XFlush(m_display.get());
}

void X11Backend::SetOpacity(NativeId surface, uint8_t alpha) {
    X11Surface* s = Find(surface);
    if (!s) return;
    s->params.opacity = alpha;
    ApplyOpacity(*s);
    XFlush(m_display.get());
}

// The property is one run of numbers: width, height, then one value per pixel, picture after
// picture. Pictures of 32 x 32 and 16 x 16 make 2 + 1024 + 2 + 256 = 1284 values. With no usable
// picture the property is removed.
void X11Backend::SetIcon(NativeId surface, cairo_surface_t* big, cairo_surface_t* small) {
    X11Surface* s = Find(surface);
    if (!s) return;
    s->icon.clear();
    for (cairo_surface_t* picture : {big, small}) {
        IconPixels p = IconPixels::FromSurface(picture);
        if (p.empty()) continue;
        s->icon.push_back(static_cast<unsigned long>(p.width));
        s->icon.push_back(static_cast<unsigned long>(p.height));
        s->icon.insert(s->icon.end(), p.pixels.begin(), p.pixels.end());
    }
    if (s->icon.empty())
        m_props.Delete(s->window.get(), m_atoms._NET_WM_ICON);
    else
        m_props.SetLongs(s->window.get(), m_atoms._NET_WM_ICON, XA_CARDINAL, s->icon);
    XFlush(m_display.get());
}

void X11Backend::SetPerPixelAlpha(NativeId surface, bool on) {
    X11Surface* s = Find(surface);
    if (!s) return;
    // Stored even when nothing else happens below, so a later window built from these parameters
    // uses the latest wish.
    s->params.perPixelAlpha = on;
    bool argb = on && m_hasArgbVisual && CompositorRunning();
    if (argb == s->argb) return;

    // The visual of a window is fixed: make a new window and retire the old
    // one once the new one is up, keeping the id.
    Display* d = m_display.get();
    Window oldWindow = s->window.get();
    // The old handles move into locals to stay alive; left in the surface, they would be
    // overwritten, and the old window destroyed, before the new one is mapped.
    XWindowHandle old = std::move(s->window);
    XColormapHandle oldColormap = std::move(s->colormap);
    XicPtr oldIc = std::move(s->ic);
    s->gc.reset();
    m_byWindow.erase(oldWindow);
    bool wasMapped = s->mapped;
    // The new window starts unmapped. Unless the flag says so, UpdateMapping would see nothing to
    // do and the surface would vanish with the old window.
    s->mapped = false;
    CreateNativeWindow(*s);
    m_byWindow[s->window.get()] = s;
    // Owned surfaces still point at the old X window, which is about to go, so their hint is
    // renewed.
    for (auto& [id, other] : m_surfaces)
        if (other->params.owner == surface) XSetTransientForHint(d, other->window.get(), s->window.get());
    UpdateMapping(*s);
    // The grab is tied to the old window and ends with it, so it is requested again for the new
    // one, with the same confine window and cursor.
    if (m_grabSurface == surface && wasMapped) {
        XGrabPointer(d, s->window.get(), True, kGrabEvents, GrabModeAsync, GrabModeAsync,
                     m_confineWindow ? m_confineWindow.get() : None, m_cursor, CurrentTime);
    }
    // The input context refers to the old window, and the window uses the colormap, so they go in
    // that order.
    oldIc.reset();
    old.reset();
    oldColormap.reset();
    XFlush(d);
}

// Copies part of a picture to the window, in surface coordinates. The area is cut to the surface
// and the picture; if nothing is left, or the surface is not mapped, the call does nothing.
void X11Backend::Present(NativeId surface, cairo_surface_t* picture, const RECT& area) {
    X11Surface* s = Find(surface);
    if (!s || !picture || !s->mapped) return;
    int w = static_cast<int>(s->rect.right - s->rect.left), h = static_cast<int>(s->rect.bottom - s->rect.top);
    if (w <= 0 || h <= 0) return;
    // Cairo may hold drawing back; the pixels may be read directly only after a flush. A surface
    // that is not an image gives null data below.
    cairo_surface_flush(picture);
    const unsigned char* data = cairo_image_surface_get_data(picture);
    if (!data) return;
    int stride = cairo_image_surface_get_stride(picture);
    int left = std::max<int>(area.left, 0), top = std::max<int>(area.top, 0);
    int right = std::min({static_cast<int>(area.right), w, cairo_image_surface_get_width(picture)});
    int bottom = std::min({static_cast<int>(area.bottom), h, cairo_image_surface_get_height(picture)});
    if (right <= left || bottom <= top) return;

    // The image is kept between calls and has the full surface size, so a small update needs no
    // new allocation. A size change exchanges it through the pool.
    if (!s->image || s->image->width() != w || s->image->height() != h) {
        ReleaseImage(*s);
        s->image = m_imagePool.Take(s->visual, s->depth, w, h);
        if (!s->image->valid()) {
            s->image.reset();
            return;
        }
    }
    // Moves to the first wanted pixel at 4 bytes each: with a stride of 3200, top 10 and left 5
    // start at 10 * 3200 + 5 * 4 = 32020.
    s->image->FromArgb(data + top * stride + left * 4, stride, left, top, right - left, bottom - top);
    s->image->Put(s->window.get(), s->gc.get(), left, top, left, top, right - left, bottom - top);
}

// Callers do not check for an image first: a surface destroyed before its first Present passes a
// null one, which the pool must accept.
void X11Backend::ReleaseImage(X11Surface& s) { m_imagePool.Give(std::move(s.image), s.visual, s.depth); }

// ---------------------------------------------------------------- pointer

void X11Backend::GrabPointer(NativeId surface, bool confine, const RECT& confineScreen) {
    X11Surface* s = Find(surface);
    if (!s) return;
    Display* d = m_display.get();
    m_confineWindow.reset();
    Window confineTo = None;
    if (confine && !Empty(confineScreen)) {
        // The confine area is an invisible, unmanaged window at the bottom of
        // the stack, so it never takes input from anything.
        XSetWindowAttributes a = {};
        a.override_redirect = True;
        // An InputOnly window must have depth 0 and no border, or the server refuses it with
        // BadMatch.
        Window c = XCreateWindow(d, m_root, confineScreen.left, confineScreen.top, Width(confineScreen),
                                 Height(confineScreen), 0, 0, InputOnly, CopyFromParent, CWOverrideRedirect, &a);
        m_confineWindow = XWindowHandle(d, c);
        XLowerWindow(d, c);
        XMapWindow(d, c);
        confineTo = c;
    }
    // True for owner_events reports pointer events over our other windows to those windows as
    // usual; events elsewhere go to the grabbing surface.
    int status = XGrabPointer(d, s->window.get(), True, kGrabEvents, GrabModeAsync, GrabModeAsync, confineTo,
                              m_cursor, CurrentTime);
    if (status != GrabSuccess) std::fprintf(stderr, "ktwin: pointer grab refused (%d)\n", status);
    m_grabSurface = surface;
    XFlush(d);
}

void X11Backend::UngrabPointer() {
    XUngrabPointer(m_display.get(), CurrentTime);
    m_confineWindow.reset();
    m_grabSurface = 0;
    // Done when this returns: the pointer is free for whatever comes next.
    XSync(m_display.get(), False);
}

// All surfaces share one cursor. It is set on the existing windows here, and CreateNativeWindow
// gives it to later ones.
void X11Backend::SetCursor(const CursorSpec& cursor) {
    Cursor c = m_cursors.Get(cursor);
    if (c == m_cursor) return;
    m_cursor = c;
    Display* d = m_display.get();
    for (auto& [id, s] : m_surfaces) XDefineCursor(d, s->window.get(), c);
    // An active grab shows its own cursor whatever the windows define, so it has to be changed
    // separately.
    if (m_grabSurface) XChangeActivePointerGrab(d, kGrabEvents, c, CurrentTime);
    XFlush(d);
}

void X11Backend::WarpPointer(int screenX, int screenY) {
    // No source window means the move happens wherever the pointer is; the root as destination
    // makes the coordinates absolute.
    XWarpPointer(m_display.get(), None, m_root, 0, 0, 0, 0, screenX, screenY);
    XFlush(m_display.get());
}

POINT X11Backend::PointerPosition() {
    Window rootRet = None, child = None;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(m_display.get(), m_root, &rootRet, &child, &rx, &ry, &wx, &wy, &mask);
    return POINT{rx, ry};
}

// ---------------------------------------------------------------- time and waiting

uint64_t X11Backend::NowMs() {
    timespec ts;
    // The monotonic clock does not jump when the time of day is set, so the deadlines in Wait
    // hold.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

// Flushes first, so requests already made take effect during the pause. 1500 ms becomes 1 s and
// 500000000 ns. After a signal nanosleep has left the remaining time in ts, and the loop sleeps
// just that; X events are not handled meanwhile.
void X11Backend::SleepMs(uint32_t ms) {
    XFlush(m_display.get());
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// Makes the eventfd readable, which ends the poll in Wait. Several calls before the next Wait add
// up in the counter and are consumed as one wake-up.
void X11Backend::Wake() {
    if (m_wakeFd < 0) return;
    uint64_t one = 1;
    ssize_t n = write(m_wakeFd, &one, sizeof one);
    (void)n;  // a full counter still wakes
}

// Returns true if any event was taken from the queue, including those that Dispatch ignores.
bool X11Backend::DispatchPending() {
    Display* d = m_display.get();
    bool any = false;
    while (XPending(d) > 0) {
        XEvent ev;
        XNextEvent(d, &ev);
        any = true;
        Dispatch(ev);
    }
    return any;
}

// Returns true once events were dispatched or Wake was called, false when the time is up. A
// negative timeout waits without limit, and 0 looks once.
bool X11Backend::Wait(int timeoutMs) {
    Display* d = m_display.get();
    XFlush(d);
    // Xlib may already have read events into its own queue. The socket is not readable for those,
    // so polling first could sleep with work at hand.
    if (DispatchPending()) return true;
    uint64_t deadline = timeoutMs < 0 ? 0 : NowMs() + static_cast<uint64_t>(timeoutMs);
    for (;;) {
        int remaining = -1;
        if (timeoutMs >= 0) {
            // Worked out anew in each round: if a signal interrupts a 50 ms wait after 20 ms, the
            // next poll gets 30 ms and not the full time.
            uint64_t now = NowMs();
            remaining = now >= deadline ? 0 : static_cast<int>(deadline - now);
        }
        pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        int r = poll(fds, m_wakeFd >= 0 ? 2 : 1, remaining);
        if (r < 0 && errno == EINTR) continue;
        bool woken = false;
        if (r > 0 && m_wakeFd >= 0 && (fds[1].revents & POLLIN)) {
            uint64_t count;
            while (read(m_wakeFd, &count, sizeof count) > 0) {
            }
            woken = true;
        }
        // XPending reads what arrived; a partial event yields nothing yet.
        bool delivered = r > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) ? DispatchPending() : false;
        if (delivered || woken) return true;
        if (r <= 0 && remaining == 0) return false;
    }
}

// ---------------------------------------------------------------- events

void X11Backend::Dispatch(XEvent& ev) {
    // The order is fixed by who may claim an event: input method, clipboard, tray, then the root
    // window, then our surfaces. The input method must come first, or keys it is composing would
    // also be typed.
    if (XFilterEvent(&ev, None)) return;  // consumed by the input method
    if (m_clipboard && m_clipboard->HandleEvent(ev)) return;
    if (m_tray && m_tray->HandleEvent(ev)) return;
    if (ev.xany.window == m_root) {
        if (ev.type == PropertyNotify && ev.xproperty.atom == m_atoms._NET_SUPPORTING_WM_CHECK) m_wmState = -1;
        return;
    }
    X11Surface* s = FromWindow(ev.xany.window);
    // A late event for a window that was destroyed or replaced finds no surface and is dropped
    // here.
    if (!s || !m_sink) return;
    // In the cases below and their helpers the record is updated before the sink is called and not
    // touched afterwards, so a sink may destroy the surface. Keep to that order when adding a
    // case.
    NativeId id = s->id;
    Display* d = m_display.get();

    switch (ev.type) {
    case Expose: {
        RECT r{ev.xexpose.x, ev.xexpose.y, ev.xexpose.x + ev.xexpose.width, ev.xexpose.y + ev.xexpose.height};
        if (!s->exposing) {
            s->exposed = r;
            s->exposing = true;
        } else {
            // Collects one run of exposures into its bounding rectangle: {0, 0, 10, 10} and {50,
            // 50, 60, 60} give {0, 0, 60, 60}. A count of 0 marks the last event of the run, and
            // then the sink is told once.
            s->exposed = {std::min(s->exposed.left, r.left), std::min(s->exposed.top, r.top),
                          std::max(s->exposed.right, r.right), std::max(s->exposed.bottom, r.bottom)};
        }
        if (ev.xexpose.count == 0) {
            s->exposing = false;
            m_sink->Exposed(id, s->exposed);
        }
        break;
    }
    case MotionNotify: {
        // Only the latest position of a run of motions matters.
        XEvent next;
        // Looks just at events already queued and stops at the first that is not a motion in the
        // same window, so a motion is not carried past a button press that came in between.
        while (XEventsQueued(d, QueuedAlready) > 0) {
            XPeekEvent(d, &next);
            if (next.type != MotionNotify || next.xmotion.window != ev.xmotion.window) break;
            XNextEvent(d, &ev);
        }
        NoteTime(ev.xmotion.time);
        m_sink->PointerMoved(id, ev.xmotion.x_root, ev.xmotion.y_root, ModifiersFromXState(ev.xmotion.state));
        break;
    }
    case ButtonPress:
    case ButtonRelease: {
        const XButtonEvent& b = ev.xbutton;
        NoteTime(b.time);
        bool pressed = ev.type == ButtonPress;
        Modifiers mods = ModifiersFromXState(b.state);
        switch (b.button) {
        case Button1: m_sink->PointerButton(id, b.x_root, b.y_root, MouseButton::Left, pressed, mods); break;
        case Button2: m_sink->PointerButton(id, b.x_root, b.y_root, MouseButton::Middle, pressed, mods); break;
        case Button3: m_sink->PointerButton(id, b.x_root, b.y_root, MouseButton::Right, pressed, mods); break;
        // X reports a wheel step as a press and a release of button 4 or 5. Counting the press
        // alone gives one step, not two.
        case Button4:  // wheel away from the user
            if (pressed) m_sink->PointerWheel(id, b.x_root, b.y_root, WHEEL_DELTA, mods);
            break;
        case Button5:
            if (pressed) m_sink->PointerWheel(id, b.x_root, b.y_root, -WHEEL_DELTA, mods);
            break;
        default: break;
        }
        break;
    }
    case EnterNotify:
        // The pointer may come to be over a window without moving, for instance when the window
        // appears below it or a grab ends; the crossing is then reported as a move.
        if (ev.xcrossing.mode == NotifyNormal || ev.xcrossing.mode == NotifyUngrab) {
            NoteTime(ev.xcrossing.time);
            m_sink->PointerMoved(id, ev.xcrossing.x_root, ev.xcrossing.y_root,
                                 ModifiersFromXState(ev.xcrossing.state));
        }
        break;
    case LeaveNotify:
        // NotifyInferior means the pointer went into a child window and is still inside. Otherwise
        // surface 0 tells the sink that the pointer is over none of ours.
        if (ev.xcrossing.mode == NotifyNormal && ev.xcrossing.detail != NotifyInferior) {
            NoteTime(ev.xcrossing.time);
            m_sink->PointerMoved(0, ev.xcrossing.x_root, ev.xcrossing.y_root, ModifiersFromXState(ev.xcrossing.state));
        }
        break;
    case KeyPress:
    case KeyRelease: OnKey(*s, ev.xkey); break;
    case FocusIn:
    case FocusOut: {
        const XFocusChangeEvent& f = ev.xfocus;
        // Grabs (a hot key held by someone, a menu) do not move the focus.
        if (f.mode == NotifyGrab || f.mode == NotifyUngrab) break;
        // These details describe focus that follows the pointer, lies with the root or none, or
        // moves between the window and its child. The surface itself neither gains nor loses it.
        if (f.detail == NotifyPointer || f.detail == NotifyPointerRoot || f.detail == NotifyDetailNone ||
            f.detail == NotifyInferior)
            break;
        bool in = ev.type == FocusIn;
        if (s->ic) {
            if (in)
                XSetICFocus(s->ic.get());
            else
                XUnsetICFocus(s->ic.get());
        }
        m_sink->FocusChanged(id, in);
        break;
    }
    case ConfigureNotify: OnConfigure(*s, ev.xconfigure); break;
    case MapNotify: OnMapChange(*s, true, ev.xmap.serial); break;
    case UnmapNotify: OnMapChange(*s, false, ev.xunmap.serial); break;
    case ReparentNotify: s->parent = ev.xreparent.parent; break;
    case PropertyNotify:
        // Limited to a surface that should be shown, is not mapped and is not known as iconic, so
        // a minimise already recorded by Iconify or OnMapChange is not reported twice.
        if (ev.xproperty.atom == m_atoms.WM_STATE && !s->mapped && !s->iconic && s->shown) {
            auto state = m_props.Longs(s->window.get(), m_atoms.WM_STATE, m_atoms.WM_STATE);
            if (!state.empty() && state[0] == IconicState) {
                s->iconic = true;
                m_sink->StateChanged(id, WindowState::Iconic);
            }
        }
        break;
    case ClientMessage: OnClientMessage(*s, ev.xclient); break;
    default: break;
    }
}

// Produces a virtual key for the key itself and text for what it types, and either may be missing.
// Text committed by an input method can arrive with key code 0; an event with neither is dropped.
void X11Backend::OnKey(X11Surface& s, XKeyEvent& ev) {
    NoteTime(ev.time);
    bool pressed = ev.type == KeyPress;
    Modifiers mods = ModifiersFromXState(ev.state);
    // Index 0 ignores Shift, so a and A lead to the same virtual key, as on Windows.
    KeySym unshifted = XLookupKeysym(&ev, 0);
    KeySym keysym = NoSymbol;
    std::wstring text;
    // Xutf8LookupString is defined for presses only, so releases take the other branch even when
    // there is an input context.
    if (pressed && s.ic) {
        char buf[64];
        Status status = 0;
        int n = Xutf8LookupString(s.ic.get(), &ev, buf, sizeof buf, &keysym, &status);
        std::string chars;
        // On overflow n is the size needed, and the same event may be looked up again with a
        // buffer that large.
        if (status == XBufferOverflow) {
            chars.resize(static_cast<size_t>(n));
            n = Xutf8LookupString(s.ic.get(), &ev, chars.data(), n, &keysym, &status);
            chars.resize(static_cast<size_t>(std::max(n, 0)));
        } else if (n > 0) {
            chars.assign(buf, static_cast<size_t>(n));
        }
        // The status says which results are valid: the characters, the keysym, both or neither.
        // The part not confirmed must be ignored.
        if (status == XLookupChars || status == XLookupBoth) text = WideFromUtf8(chars);
        if (status != XLookupKeySym && status != XLookupBoth) keysym = NoSymbol;
    } else {
        char buf[32];
        // This call yields Latin-1 at most; for characters beyond it the keysym is converted
        // directly below.
        int n = XLookupString(&ev, buf, sizeof buf, &keysym, nullptr);
        if (pressed && n > 0) text = WideFromLatin1(std::string(buf, static_cast<size_t>(n)));
        if (pressed && text.empty())
            if (wchar_t c = CharFromKeySym(keysym)) text.assign(1, c);
    }
    // Keypad keys follow NumLock (digits or movement), so they use the
    // keysym after modifiers; every other key its unshifted keysym.
    KeySym forVk = keysym != NoSymbol && IsKeypadKey(keysym) ? keysym : unshifted;
    UINT vk = VkFromKeySym(forVk);
    // Second try for keys whose unshifted keysym has no virtual key while the modified one does.
    if (vk == 0 && keysym != NoSymbol) vk = VkFromKeySym(keysym);
    if (vk == VK_DELETE) text.clear();  // Delete types nothing on Windows
    if (vk == 0 && text.empty()) return;
    m_sink->Key(s.id, vk, pressed, text, mods);
}

void X11Backend::OnConfigure(X11Surface& s, const XConfigureEvent& ev) {
    // Our own older requests are superseded by the newer ones we sent.
    if (ev.serial < s.geometrySerial) return;
    int x = ev.x, y = ev.y;
    if (!ev.send_event && s.parent != m_root) {
        // Inside a window manager's frame: the event is frame-relative.
        Window child = None;
        // A client area at 4, 24 inside a frame at 100, 50 becomes 104, 74. Synthetic events are
        // left alone, because a manager sends those in root coordinates already.
        XTranslateCoordinates(m_display.get(), s.window.get(), m_root, 0, 0, &x, &y, &child);
    }
    RECT r{x, y, x + ev.width, y + ev.height};
    // SetGeometry has already stored the rectangle it asked for, so a manager that grants it
    // exactly makes no news, and the sink hears of differing results alone.
    const bool news = !Same(r, s.xRect);
    if (news) s.xRect = r;
    // Done after xRect is updated, so the renewed limits hold the size the window really got, and
    // before the return, as an exact grant must restore them too.
    if (s.refixSize) {
        s.refixSize = false;
        ApplySizeHints(s);
    }
    if (!news) return;
    if (Empty(s.rect)) return;  // kept unmapped at an empty size: nothing to tell
    s.rect = r;
    ReleaseImage(s);
    m_sink->Configured(s.id, r);
}

void X11Backend::OnMapChange(X11Surface& s, bool mappedNow, unsigned long serial) {
    // An event from before our latest map/unmap request, or what we asked
    // for: not news.
    if (serial < s.stateSerial || mappedNow == s.mapped) return;
    s.mapped = mappedNow;
    if (mappedNow) {
        s.shown = true;
        s.iconic = false;
        m_sink->StateChanged(s.id, WindowState::Normal);
        return;
    }
    // An unmap alone does not tell minimising from hiding. WM_STATE, which the manager keeps on
    // the window, decides; if it is missing or not iconic, the surface counts as hidden.
    auto state = m_props.Longs(s.window.get(), m_atoms.WM_STATE, m_atoms.WM_STATE);
    if (!state.empty() && state[0] == IconicState) {
        s.iconic = true;
        m_sink->StateChanged(s.id, WindowState::Iconic);
    } else {
        s.shown = false;
        m_sink->StateChanged(s.id, WindowState::Hidden);
    }
}

void X11Backend::OnClientMessage(X11Surface& s, const XClientMessageEvent& ev) {
    if (ev.message_type == m_atoms.WM_PROTOCOLS && ev.format == 32) {
        Atom protocol = static_cast<Atom>(ev.data.l[0]);
        if (protocol == m_atoms.WM_DELETE_WINDOW) {
            // This is a request only: the window stays until the program destroys the surface.
            m_sink->CloseRequested(s.id);
        } else if (protocol == m_atoms._NET_WM_PING) {
            XEvent reply;
            reply.xclient = ev;
            // The answer to a ping is the same message sent back with the root as its window; the
            // other data must stay as received, since the manager uses it to match the reply.
            reply.xclient.window = m_root;
            XSendEvent(m_display.get(), m_root, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
            XFlush(m_display.get());
        }
        return;
    }
    if (ev.message_type == m_atoms._WIN32_MESSAGE && ev.format == 32) {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        X11ForeignWindows::Decode(ev, &message, &wParam, &lParam);
        m_sink->MessageReceived(s.id, message, wParam, lParam);
    }
}

// ---------------------------------------------------------------- tray

NativeId X11Backend::AddTrayIcon(cairo_surface_t* big, cairo_surface_t* small, const std::wstring& tip,
                                 TrayButtonHandler onButton) {
    // Created with the first icon. Until then Dispatch skips the tray, and the calls below do
    // nothing.
    if (!m_tray) m_tray = std::make_unique<X11Tray>(m_display.get(), m_screen, m_props);
    return m_tray->Add(big, small, tip, std::move(onButton));
}

void X11Backend::SetTrayIconPictures(NativeId icon, cairo_surface_t* big, cairo_surface_t* small) {
    if (m_tray) m_tray->SetPictures(icon, big, small);
}

void X11Backend::SetTrayIconTip(NativeId icon, const std::wstring& tip) {
    if (m_tray) m_tray->SetTip(icon, tip);
}

void X11Backend::RemoveTrayIcon(NativeId icon) {
    if (m_tray) m_tray->Remove(icon);
}

// ---------------------------------------------------------------- screen

SIZE X11Backend::ScreenSize() {
    // Takes the primary monitor and not the whole X screen, which may span several monitors.
    const ktx11::MonitorRect m = ktx11::PrimaryMonitor(m_display.get(), m_screen);
    return SIZE{m.width, m.height};
}

RECT X11Backend::WorkArea() {
    auto area = m_props.Longs(m_root, m_atoms._NET_WORKAREA, XA_CARDINAL);
    auto current = m_props.Longs(m_root, m_atoms._NET_CURRENT_DESKTOP, XA_CARDINAL);
    size_t desktop = current.empty() ? 0 : current[0];
    // The property has four values per desktop. Desktop 1 uses values 4 to 7 and needs at least 8;
    // if the list is shorter, the first desktop's area serves instead.
    if (area.size() < 4 * (desktop + 1)) desktop = 0;
    if (area.size() >= 4) {
        // The values are x, y, width and height, while RECT wants edges: 0, 30, 1920, 1050 becomes
        // {0, 30, 1920, 1080}. An area without size falls through to the full screen.
        const unsigned long* a = &area[4 * desktop];
        if (a[2] > 0 && a[3] > 0)
            return RECT{static_cast<LONG>(a[0]), static_cast<LONG>(a[1]), static_cast<LONG>(a[0] + a[2]),
                        static_cast<LONG>(a[1] + a[3])};
    }
    SIZE s = ScreenSize();
    return RECT{0, 0, s.cx, s.cy};
}

CairoSurfacePtr X11Backend::CaptureScreen(const RECT& screen) { return m_screenCopier.Capture(screen); }

void X11Backend::CaptureScreenInto(const RECT& screen, uint8_t* argb, int stride) {
    m_screenCopier.CaptureInto(screen, argb, stride);
}

// ---------------------------------------------------------------- other processes

NativeId X11Backend::FindWindowByTitle(const std::wstring& title) {
    Window w = m_foreign.FindByTitle(title);
    // A window of ours comes back under its surface id, another client's under its X window
    // number; ToXWindow accepts both.
    return w == None ? 0 : FromXWindow(w);
}

bool X11Backend::PostToWindow(NativeId window, UINT message, WPARAM wParam, LPARAM lParam) {
    return m_foreign.Post(ToXWindow(window), message, wParam, lParam);
}

bool X11Backend::RestoreAndActivate(NativeId window) {
    bool ok = m_foreign.RestoreAndActivate(ToXWindow(window), WindowManagerRunning(), m_lastTime);
    XFlush(m_display.get());
    return ok;
}

bool X11Backend::WindowExists(NativeId window) {
    // Our own surfaces must be looked up first: after a change of visual the id is no longer the
    // number of a living X window, and asking the server would give the wrong answer.
    if (Find(window)) return true;
    return m_foreign.Exists(static_cast<Window>(window));
}

// ---------------------------------------------------------------- clipboard

void X11Backend::SetClipboardText(const std::wstring* text) {
    // Made at first use by either clipboard call; from then on Dispatch offers it the events that
    // the input method leaves.
    if (!m_clipboard) m_clipboard = std::make_unique<X11Clipboard>(m_display.get());
    m_clipboard->SetText(text);
}

bool X11Backend::GetClipboardText(std::wstring* text) {
    if (!m_clipboard) m_clipboard = std::make_unique<X11Clipboard>(m_display.get());
    return m_clipboard->GetText(text);
}

}  // namespace ktwin
