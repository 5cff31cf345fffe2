#pragma once
// The window system backend over Xlib: one Display connection used by the
// UI thread only, MIT-SHM for presenting and reading the screen, SHAPE for
// window regions, RandR for the screen size, Xcursor for colour pointers,
// an input method for typed text. Wake() writes to an eventfd, the only
// member other threads may touch.

#include "backend/Backend.h"
#include "x11/X11Atoms.h"
#include "x11/X11Clipboard.h"
#include "x11/X11CursorCache.h"
#include "x11/X11ForeignWindows.h"
#include "x11/X11Handles.h"
#include "x11/X11Properties.h"
#include "x11/X11ImagePool.h"
#include "x11/X11ScreenCopier.h"
#include "x11/X11Surface.h"
#include "x11/X11Tray.h"

#include "x11/X11Includes.h"

#include <map>
#include <memory>
#include <unordered_map>

namespace ktwin {

class X11Backend : public Backend {
public:
    // Takes over an open display. Use CreateX11Backend() to open $DISPLAY.
    // `allowShm` false keeps pictures and screen copies off MIT-SHM (plain
    // XPutImage/XGetImage), as on a remote display.
    explicit X11Backend(XDisplayPtr display, bool allowShm = true);
    ~X11Backend() override;
    X11Backend(const X11Backend&) = delete;
    X11Backend& operator=(const X11Backend&) = delete;

    const char* Name() const override { return "x11"; }
    void SetSink(BackendSink* sink) override { m_sink = sink; }

    NativeId CreateSurface(const SurfaceParams& params) override;
    void DestroySurface(NativeId surface) override;
    void SetGeometry(NativeId surface, const RECT& screen) override;
    void Show(NativeId surface, bool activate) override;
    void Hide(NativeId surface) override;
    void Iconify(NativeId surface) override;
    void SetTitle(NativeId surface, const std::wstring& title) override;
    void SetTopmost(NativeId surface, bool topmost) override;
    void Raise(NativeId surface) override;
    void Activate(NativeId surface) override;
    void SetShape(NativeId surface, const std::vector<RECT>* rects) override;
    void SetOpacity(NativeId surface, uint8_t alpha) override;
    void SetIcon(NativeId surface, cairo_surface_t* big, cairo_surface_t* small) override;
    void SetPerPixelAlpha(NativeId surface, bool on) override;
    void Present(NativeId surface, cairo_surface_t* picture, const RECT& area) override;

    void GrabPointer(NativeId surface, bool confine, const RECT& confineScreen) override;
    void UngrabPointer() override;
    void SetCursor(const CursorSpec& cursor) override;
    void WarpPointer(int screenX, int screenY) override;
    POINT PointerPosition() override;

    uint64_t NowMs() override;
    void SleepMs(uint32_t ms) override;
    bool Wait(int timeoutMs) override;
    void Wake() override;

    SIZE ScreenSize() override;
    RECT WorkArea() override;
    CairoSurfacePtr CaptureScreen(const RECT& screen) override;
    void CaptureScreenInto(const RECT& screen, uint8_t* argb, int stride) override;

    NativeId FindWindowByTitle(const std::wstring& title) override;
    bool PostToWindow(NativeId window, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool RestoreAndActivate(NativeId window) override;
    bool WindowExists(NativeId window) override;

    void SetClipboardText(const std::wstring* text) override;
    bool GetClipboardText(std::wstring* text) override;

    NativeId AddTrayIcon(cairo_surface_t* big, cairo_surface_t* small, const std::wstring& tip,
                         TrayButtonHandler onButton) override;
    void SetTrayIconPictures(NativeId icon, cairo_surface_t* big, cairo_surface_t* small) override;
    void SetTrayIconTip(NativeId icon, const std::wstring& tip) override;
    void RemoveTrayIcon(NativeId icon) override;

    // The X window currently showing `surface` (None if unknown). For tests.
    Window XWindowOf(NativeId surface) const;
    Display* display() const { return m_display.get(); }

private:
    X11Surface* Find(NativeId id) const;
    X11Surface* FromWindow(Window w) const;
    Window ToXWindow(NativeId id) const;      // ours or foreign
    NativeId FromXWindow(Window w) const;     // our surface id for its current window, else w

    void CreateNativeWindow(X11Surface& s);
    void ApplyProperties(X11Surface& s);
    void ApplySizeHints(X11Surface& s, bool fixed = true);
    void ApplyNetWmState(X11Surface& s);
    void ApplyShape(X11Surface& s);
    void ApplyOpacity(X11Surface& s);
    void UpdateMapping(X11Surface& s);
    void RaiseTopmostAbove(X11Surface* except);
    // Whether `r` is exactly the primary screen.
    bool CoversScreen(const RECT& r);
    // Present's buffer of `s` back to the pool (the window goes or resizes).
    void ReleaseImage(X11Surface& s);
    bool WindowManagerRunning();
    bool CompositorRunning();

    bool DispatchPending();
    void Dispatch(XEvent& ev);
    void OnKey(X11Surface& s, XKeyEvent& ev);
    void OnConfigure(X11Surface& s, const XConfigureEvent& ev);
    void OnMapChange(X11Surface& s, bool mappedNow, unsigned long serial);
    void OnClientMessage(X11Surface& s, const XClientMessageEvent& ev);
    void NoteTime(Time t) { if (t != CurrentTime) m_lastTime = t; }

    // Declared first: closed last, after every resource below is freed.
    XDisplayPtr m_display;
    int m_screen;
    Window m_root;
    X11Atoms m_atoms;
    X11Properties m_props;
    X11ForeignWindows m_foreign;
    X11CursorCache m_cursors;
    X11ImagePool m_imagePool;
    X11ScreenCopier m_screenCopier;  // after the pool: gives its image back
    XimPtr m_im;
    std::unique_ptr<X11Clipboard> m_clipboard;  // made on first use
    std::unique_ptr<X11Tray> m_tray;            // made with the first tray icon

    BackendSink* m_sink = nullptr;
    std::map<NativeId, std::unique_ptr<X11Surface>> m_surfaces;
    std::unordered_map<Window, X11Surface*> m_byWindow;

    bool m_hasShape = false;
    XVisualInfo m_argbVisual{};
    bool m_hasArgbVisual = false;
    Atom m_compositorSelection = None;
    int m_wmState = -1;  // cached: -1 unknown, 0 no window manager, 1 one runs

    Cursor m_cursor = None;
    NativeId m_grabSurface = 0;
    XWindowHandle m_confineWindow;
    Time m_lastTime = CurrentTime;

    int m_wakeFd = -1;  // eventfd; Wake() from any thread
};

}  // namespace ktwin
