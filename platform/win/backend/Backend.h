#pragma once
// The narrow interface between the window core and a window system.
//
// The core owns every window object (top-levels and children), the message
// queue, timers, focus, activation, capture and painting. It composes each
// top-level window, children included, into one ARGB picture of the
// top-level's size, and hands rectangles of that picture to the backend. A
// backend therefore only ever sees top-level windows ("surfaces"); child
// windows never reach it.
//
// Two implementations: X11 (the default for programs) and in-memory (a
// virtual screen for tests, see MemoryBackend.h).
//
// Threading: every call below is made on the UI thread, except Wake(), which
// any thread may call. The backend calls its BackendSink only from inside
// Wait() or from inside the call that caused the event (never from another
// thread).
//
// Coordinates: "screen" means root-window pixels; "local" means pixels of the
// surface, (0, 0) at its top-left corner. Rectangles are half-open
// (right and bottom exclusive), as RECT is everywhere in the layer.

#include "WinTypes.h"

#include "cairo/CairoPtr.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ktwin {

// The backend's name for a native top-level window: one of ours (a surface)
// or another process's (a foreign window). For X11 this is the XID. 0 = none.
using NativeId = uint64_t;

// What the core asks for when it creates a surface. The core creates the
// native surface at the end of CreateWindowExW (after WM_CREATE), so the
// flags already include what WM_CREATE handlers added.
struct SurfaceParams {
    RECT rect;                  // screen rectangle; may be empty (0 x 0)
    std::wstring title;         // _NET_WM_NAME / WM_NAME on X11
    NativeId owner = 0;         // owner top-level (WM_TRANSIENT_FOR), or 0
    bool topmost = false;       // WS_EX_TOPMOST: stays above normal windows
    bool toolWindow = false;    // WS_EX_TOOLWINDOW or owned: no task-bar entry
    bool noActivate = false;    // never takes the input focus (WS_EX_NOACTIVATE)
    bool fixedSize = false;     // no WS_THICKFRAME: only the program sets its size, never the user
    bool perPixelAlpha = false; // the picture's alpha channel is shown (ARGB visual)
    uint8_t opacity = 255;      // constant alpha of the whole surface
};

enum class WindowState {
    Normal,  // mapped and shown
    Hidden,  // unmapped (withdrawn)
    Iconic,  // minimised by the window manager
};

enum class MouseButton { Left, Right, Middle };

// Modifier/button flags passed with input events: the MK_* values of
// WinTypes.h (MK_LBUTTON, MK_RBUTTON, MK_MBUTTON, MK_SHIFT, MK_CONTROL), as
// the window system knew them just before the event.
using Modifiers = unsigned;

enum class CursorShape { None, Arrow, IBeam, Wait, SizeWE, SizeNS, Cross, Hand, No, Custom };

// A pointer shape. For Custom, `image` is an ARGB32 (premultiplied) surface
// owned by the caller and valid during the SetCursor call only; the backend
// copies what it needs.
struct CursorSpec {
    CursorShape shape = CursorShape::Arrow;
    cairo_surface_t* image = nullptr;
    int hotX = 0;
    int hotY = 0;
};

// Events going up, from the window system into the core. Both backends call
// this, and tests may call it directly to inject input. Input events are
// queued by the core as window messages (as real input is); they are
// processed when the UI thread next pumps messages.
class BackendSink {
public:
    virtual ~BackendSink() = default;

    // Pointer moved to (screenX, screenY). `surface` is our top-level under
    // the pointer (or holding the X pointer grab), or 0 when the pointer is
    // over no window of this process (e.g. LeaveNotify to another client or
    // the root): the core then ends mouse tracking (WM_MOUSELEAVE) and only
    // a capturing window still gets the motion.
    virtual void PointerMoved(NativeId surface, int screenX, int screenY, Modifiers mods) = 0;
    // A button went down or up at (screenX, screenY); `surface` as above.
    // The window system has already applied input shapes: a press in a hole
    // of a surface's input region is reported for the surface below it (or 0).
    virtual void PointerButton(NativeId surface, int screenX, int screenY, MouseButton button, bool pressed,
                               Modifiers mods) = 0;
    // Wheel: `delta` in WHEEL_DELTA units (+120 = one notch away from the user).
    virtual void PointerWheel(NativeId surface, int screenX, int screenY, int delta, Modifiers mods) = 0;
    // A key went down or up. `vk` is the VK_* code ('A'..'Z', '0'..'9' for
    // letters and digits). `text` is what the key typed (empty for keys that
    // type nothing; control characters as on Windows, e.g. Ctrl+A = U+0001);
    // the core turns it into WM_CHAR in TranslateMessage. Delivered to the
    // core's focus window; `surface` is the top-level that had the keyboard.
    virtual void Key(NativeId surface, UINT vk, bool pressed, const std::wstring& text, Modifiers mods) = 0;

    // Part of a surface must be shown again (local coordinates). The core
    // answers by presenting that part of its picture (no WM_PAINT needed).
    virtual void Exposed(NativeId surface, const RECT& local) = 0;
    // The window system gave (in = true) or took away (false) the keyboard
    // focus of a surface. The core treats `in` as "this top-level is now the
    // active window" and `out` as "no window of ours is active" (unless it
    // has activated another one meanwhile). Report what the window system
    // did on its own (clicks into other programs, the window manager); a
    // change the core asked for through Activate() may be reported too and
    // is then a no-op.
    virtual void FocusChanged(NativeId surface, bool in) = 0;
    // Someone else (the window manager) moved or resized a surface.
    virtual void Configured(NativeId surface, const RECT& screen) = 0;
    // Someone else mapped, unmapped or iconified a surface (e.g. another
    // process restoring our window). The core keeps WS_VISIBLE/IsIconic in step.
    virtual void StateChanged(NativeId surface, WindowState state) = 0;
    // The window manager asked to close the surface (WM_DELETE_WINDOW);
    // the core sends WM_SYSCOMMAND SC_CLOSE.
    virtual void CloseRequested(NativeId surface) = 0;
    // Another process posted a window message to one of our surfaces
    // (ClientMessage, format 32, type _WIN32_MESSAGE, l[0] message, l[1]
    // WPARAM, l[2] LPARAM). The core posts it to the window's queue.
    virtual void MessageReceived(NativeId surface, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// Calls going down, from the core to the window system.
class Backend {
public:
    virtual ~Backend() = default;

    // "x11" or "memory".
    virtual const char* Name() const = 0;
    // Installed once by the core before any other call.
    virtual void SetSink(BackendSink* sink) = 0;

    // ---- surfaces (our top-level windows) ----

    // Creates a native top-level, unmapped. Never returns 0.
    virtual NativeId CreateSurface(const SurfaceParams& params) = 0;
    // Destroys it; no further events name it afterwards.
    virtual void DestroySurface(NativeId surface) = 0;
    // New screen rectangle. An empty rectangle (width or height 0) must make
    // the surface really invisible (X11: unmap it while empty, even though
    // the core still considers it shown); a later non-empty size brings it
    // back if it is shown.
    virtual void SetGeometry(NativeId surface, const RECT& screen) = 0;
    // Maps the surface. `activate` = give it the input focus and raise it
    // (SW_SHOW); false = show it without taking the focus and without changing
    // the active window (SW_SHOWNOACTIVATE, SW_SHOWNA, SWP_NOACTIVATE).
    virtual void Show(NativeId surface, bool activate) = 0;
    // Unmaps (withdraws) the surface.
    virtual void Hide(NativeId surface) = 0;
    // Asks the window manager to minimise the surface.
    virtual void Iconify(NativeId surface) = 0;
    virtual void SetTitle(NativeId surface, const std::wstring& title) = 0;
    // Stacking: top-most band on/off, and raise to the top of its band.
    virtual void SetTopmost(NativeId surface, bool topmost) = 0;
    virtual void Raise(NativeId surface) = 0;
    // Give the surface the input focus and make it the window manager's
    // active window (_NET_ACTIVE_WINDOW on X11). Raises it.
    virtual void Activate(NativeId surface) = 0;
    // Window region: both the visible (bounding) and the input shape, as a
    // list of local rectangles; nullptr = the whole rectangle (no shape).
    // Outside the shape nothing is drawn and input goes to what is below.
    virtual void SetShape(NativeId surface, const std::vector<RECT>* rects) = 0;
    // Constant alpha of the whole surface (0 = invisible, 255 = opaque).
    // Without a compositor the X11 backend may show the surface opaque.
    virtual void SetOpacity(NativeId surface, uint8_t alpha) = 0;
    // Whether the picture's own (premultiplied) alpha is shown. The X11
    // backend may recreate its native window with another visual; the
    // NativeId stays the same.
    virtual void SetPerPixelAlpha(NativeId surface, bool on) = 0;
    // The window's icon for the window manager and task bars (X11:
    // _NET_WM_ICON holding both sizes). `big` (32 x 32) and `small` (16 x 16)
    // are ARGB32 (premultiplied) pictures owned by the caller and valid
    // during the call only; either may be null, both null remove the icon.
    // A backend keeps the icon across any re-creation of its native window.
    virtual void SetIcon(NativeId surface, cairo_surface_t* big, cairo_surface_t* small) {
        (void)surface, (void)big, (void)small;
    }

    // Shows `area` (local coordinates, clipped to the surface) of the
    // surface's composed picture. `picture` is an ARGB32 image surface of
    // exactly the surface's size, premultiplied; its alpha matters only
    // with per-pixel alpha on. The backend copies the pixels before
    // returning and makes them visible at once (flushes), without waiting
    // for the message loop: callers draw from Sleep loops too.
    virtual void Present(NativeId surface, cairo_surface_t* picture, const RECT& area) = 0;

    // ---- pointer ----

    // Actively grabs the pointer for `surface` (all pointer events go to it,
    // also outside). With `confine`, the pointer is also kept inside
    // `confineScreen` (screen coordinates). Replaces any previous grab.
    virtual void GrabPointer(NativeId surface, bool confine, const RECT& confineScreen) = 0;
    virtual void UngrabPointer() = 0;
    // The pointer shape over all our surfaces (and during a grab).
    virtual void SetCursor(const CursorSpec& cursor) = 0;
    // Moves the pointer (screen coordinates); produces PointerMoved as real
    // motion would.
    virtual void WarpPointer(int screenX, int screenY) = 0;
    // Current pointer position in screen coordinates.
    virtual POINT PointerPosition() = 0;

    // ---- time and waiting ----

    // Monotonic milliseconds; all timers run against this clock.
    virtual uint64_t NowMs() = 0;
    // Blocks the UI thread for `ms` without dispatching anything (Sleep()).
    // The in-memory backend advances its clock instead.
    virtual void SleepMs(uint32_t ms) = 0;
    // Delivers all pending window-system events to the sink. If none were
    // pending, blocks until one arrives, Wake() is called, or `timeoutMs`
    // passes (-1 = no timeout, 0 = just poll). Returns true when it delivered
    // events or was woken.
    virtual bool Wait(int timeoutMs) = 0;
    // Makes a current or the next Wait() return at once. Any thread.
    virtual void Wake() = 0;

    // ---- screen ----

    // Size of the primary screen (RandR primary output, else the X screen).
    virtual SIZE ScreenSize() = 0;
    // The work area (_NET_WORKAREA); the whole screen when there is none.
    virtual RECT WorkArea() = 0;
    // A new ARGB32 image of `screen` as the user sees it (all windows, ours
    // and others', no pointer). Pixels outside the screen are opaque black.
    // Never null.
    virtual CairoSurfacePtr CaptureScreen(const RECT& screen) = 0;
    // The same pixels written into the caller's `argb` (ARGB32 rows of
    // `stride` bytes, the rectangle's size), which saves a full-screen
    // buffer and a copy of it. This default goes through CaptureScreen.
    virtual void CaptureScreenInto(const RECT& screen, uint8_t* argb, int stride);

    // ---- other processes' top-level windows ----

    // A top-level window whose _NET_WM_NAME (else WM_NAME) equals `title`,
    // searched among all top-levels of the display, ours included; 0 if none.
    virtual NativeId FindWindowByTitle(const std::wstring& title) = 0;
    // Posts a window message to a top-level of any process (ClientMessage,
    // format 32, type _WIN32_MESSAGE, data l[0..2] = message, wParam, lParam,
    // each truncated to 32 bits; lParam sign-extended on receipt). False if
    // the window is gone.
    virtual bool PostToWindow(NativeId window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // Maps a window of any process, clears its iconic state, raises it and
    // asks the window manager to activate it (_NET_ACTIVE_WINDOW).
    virtual bool RestoreAndActivate(NativeId window) = 0;
    // Whether the window still exists.
    virtual bool WindowExists(NativeId window) = 0;

    // ---- notification area (tray icons) ----

    // What a tray icon reports: a mouse button went down or up over it, at
    // (screenX, screenY). Called on the UI thread from inside Wait() (or
    // from the test control that injected it).
    using TrayButtonHandler = std::function<void(MouseButton button, bool pressed, int screenX, int screenY)>;
    // Creates a tray icon showing `big` (32 x 32) or `small` (16 x 16),
    // whichever suits the size the tray gives it, with `tip` as its hover
    // text. The pictures are ARGB32 (premultiplied), borrowed during the
    // call; either may be null. The icon docks into the desktop's tray now,
    // or later when a tray starts; without a tray it is simply not seen and
    // nothing fails. Returns the icon's id (never 0).
    virtual NativeId AddTrayIcon(cairo_surface_t* big, cairo_surface_t* small, const std::wstring& tip,
                                 TrayButtonHandler onButton) {
        (void)big, (void)small, (void)tip, (void)onButton;
        return ++m_lastTrayIcon;
    }
    // New pictures for an icon (same conventions as AddTrayIcon).
    virtual void SetTrayIconPictures(NativeId icon, cairo_surface_t* big, cairo_surface_t* small) {
        (void)icon, (void)big, (void)small;
    }
    // A new hover text for an icon; a tip on show changes at once.
    virtual void SetTrayIconTip(NativeId icon, const std::wstring& tip) { (void)icon, (void)tip; }
    // Takes the icon out of the tray; its handler is not called afterwards.
    virtual void RemoveTrayIcon(NativeId icon) { (void)icon; }

    // ---- clipboard (text) ----

    // Makes this process the clipboard's owner with `text` as its content
    // (X11: the CLIPBOARD selection, offered as UTF8_STRING and STRING);
    // null = owned but empty.
    virtual void SetClipboardText(const std::wstring* text) = 0;
    // The clipboard's text, whoever owns it. False when it holds none, or
    // when another program owns it and does not answer within a bounded time.
    virtual bool GetClipboardText(std::wstring* text) = 0;

private:
    NativeId m_lastTrayIcon = 0;
};

// Backends register a factory under their name ("x11", "memory") from a
// static initializer in their own .cpp. The factory may return nullptr
// when the backend cannot start (e.g. no X display).
using BackendFactory = std::function<std::unique_ptr<Backend>()>;
bool RegisterBackendFactory(const char* name, BackendFactory factory);

// The backend in use. Chosen at first use: the one set by UseBackend(), else
// $KTWIN_BACKEND ("x11" or "memory"), else "x11", falling back to "memory"
// (with a message on stderr) when X11 cannot start.
Backend& CurrentBackend();
// Selects a backend by name before the first window is created (later calls
// replace the backend only while no window exists). False if unknown.
bool UseBackend(const char* name);

}  // namespace ktwin
