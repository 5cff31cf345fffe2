#pragma once
// The in-memory backend: top-level windows composed on a virtual screen
// (1920 x 1080 unless set), a clock that only moves when told to (or when
// the UI thread would otherwise sleep), input injected through the same
// BackendSink the X11 backend feeds, and simulated windows of other
// processes. For tests; no display is needed.
//
// Threading: the test controls below run on the UI thread (the test's
// thread), except Wake().

#include "backend/Backend.h"
#include "backend/MemoryTray.h"
#include "resources/IconPixels.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

namespace ktwin {

class MemoryBackend : public Backend {
public:
    MemoryBackend();
    ~MemoryBackend() override;

    // ---- Backend ----
    const char* Name() const override { return "memory"; }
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
    void SetPerPixelAlpha(NativeId surface, bool on) override;
    void SetIcon(NativeId surface, cairo_surface_t* big, cairo_surface_t* small) override;
    void Present(NativeId surface, cairo_surface_t* picture, const RECT& area) override;
    void GrabPointer(NativeId surface, bool confine, const RECT& confineScreen) override;
    void UngrabPointer() override;
    void SetCursor(const CursorSpec& cursor) override;
    void WarpPointer(int x, int y) override;
    POINT PointerPosition() override { return m_pointer; }
    uint64_t NowMs() override { return m_now.load(); }
    void SleepMs(uint32_t ms) override { m_now += ms; }
    bool Wait(int timeoutMs) override;
    void Wake() override;
    SIZE ScreenSize() override { return m_screen; }
    RECT WorkArea() override { return m_workArea; }
    CairoSurfacePtr CaptureScreen(const RECT& screen) override;
    NativeId FindWindowByTitle(const std::wstring& title) override;
    bool PostToWindow(NativeId window, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool RestoreAndActivate(NativeId window) override;
    bool WindowExists(NativeId window) override;
    // The clipboard is a store in this object; another program putting text
    // on it is simulated by calling SetClipboardText directly.
    void SetClipboardText(const std::wstring* text) override;
    bool GetClipboardText(std::wstring* text) override;
    NativeId AddTrayIcon(cairo_surface_t* big, cairo_surface_t* small, const std::wstring& tip,
                         TrayButtonHandler onButton) override {
        return m_tray.Add(big, small, tip, std::move(onButton));
    }
    void SetTrayIconPictures(NativeId icon, cairo_surface_t* big, cairo_surface_t* small) override {
        m_tray.SetPictures(icon, big, small);
    }
    void SetTrayIconTip(NativeId icon, const std::wstring& tip) override { m_tray.SetTip(icon, tip); }
    void RemoveTrayIcon(NativeId icon) override { m_tray.Remove(icon); }

    // ---- test controls: the notification area ----
    MemoryTray& tray() { return m_tray; }

    // ---- test controls: screen ----
    void SetScreenSize(int w, int h);
    void SetWorkArea(const RECT& r) { m_workArea = r; }
    // The virtual screen's pixel as 0xAARRGGBB (alpha always 0xFF).
    uint32_t Pixel(int x, int y);
    // Our top-level surface whose input shape contains (x, y), top first; 0 if none.
    NativeId SurfaceAt(int x, int y) const;

    // ---- test controls: clock ----
    // Moves the clock forward by `ms`, stopping at every timer that falls
    // due on the way and dispatching the messages due then (all pending
    // messages are pumped, in order). Run on the UI thread.
    void AdvanceClock(uint32_t ms);
    // When on (the default), a Wait() with a timeout and nothing to do moves
    // the clock to the end of the timeout at once instead of sleeping.
    void SetIdleAdvance(bool on) { m_idleAdvance = on; }

    // ---- test controls: input (screen coordinates) ----
    // The events go to the sink exactly as the X11 backend sends them: a
    // pointer grab redirects them, a confinement clamps the pointer, a press
    // outside all our windows takes the focus away from them.
    void MovePointer(int x, int y, Modifiers mods = 0);
    void Press(MouseButton b = MouseButton::Left, Modifiers mods = 0);
    void Release(MouseButton b = MouseButton::Left, Modifiers mods = 0);
    // Move, press and release.
    void Click(int x, int y, MouseButton b = MouseButton::Left);
    void Wheel(int delta, Modifiers mods = 0);
    void KeyDown(UINT vk, const std::wstring& text = std::wstring());
    void KeyUp(UINT vk);
    // Down and up.
    void Type(UINT vk, const std::wstring& text = std::wstring());

    // ---- test controls: what the window system holds ----
    struct SurfaceState {
        RECT rect;
        bool mapped = false;
        bool iconic = false;
        bool topmost = false;
        uint8_t opacity = 255;
        bool perPixelAlpha = false;
        bool shaped = false;
        std::vector<RECT> shape;
        std::wstring title;
        NativeId owner = 0;
        int presents = 0;  // Present() calls so far
        long long presentedPixels = 0;  // pixels of their areas, summed
        // The window icon as last set (SetIcon); empty when none.
        IconPixels iconBig;
        IconPixels iconSmall;
        int iconSets = 0;  // SetIcon() calls so far
    };
    bool State(NativeId surface, SurfaceState* out) const;
    NativeId focused() const { return m_focused; }
    CursorShape cursorShape() const { return m_cursor; }
    NativeId grab() const { return m_grab; }
    bool confined(RECT* r) const;

    // ---- test controls: other processes and the window manager ----
    struct ForeignMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // A top-level window of another process (shown as solid grey where its
    // rectangle is not empty).
    NativeId AddForeignWindow(const std::wstring& title, const RECT& rect = RECT());
    void RemoveForeignWindow(NativeId id);
    std::vector<ForeignMessage> ForeignMessages(NativeId id) const;
    int ForeignRestores(NativeId id) const;
    // What a window manager or another process may do to our surfaces.
    void ExternalMove(NativeId surface, const RECT& screen);
    void ExternalState(NativeId surface, WindowState state);
    void ExternalClose(NativeId surface);
    void ExternalFocusOut();
    // Another process posting to one of our surfaces.
    void ExternalPost(NativeId surface, UINT message, WPARAM wParam, LPARAM lParam);

private:
    struct Surface {
        SurfaceState state;
        bool noActivate = false;
        CairoSurfacePtr image;  // copy of what was presented
    };
    struct Foreign {
        std::wstring title;
        RECT rect;
        std::vector<ForeignMessage> messages;
        int restores = 0;
    };
    Surface* Find(NativeId id);
    const Surface* Find(NativeId id) const;
    std::vector<NativeId> StackingOrder() const;  // bottom to top
    NativeId Target(int x, int y) const;  // grab or hit
    bool Over(NativeId id, int x, int y) const;
    void Compose(cairo_t* cr, const RECT& area);
    void Lower(NativeId id);

    BackendSink* m_sink = nullptr;
    std::map<NativeId, Surface> m_surfaces;
    std::map<NativeId, Foreign> m_foreign;
    std::vector<NativeId> m_stack;  // bottom to top (ours and foreign)
    NativeId m_nextId = 0x100;
    NativeId m_focused = 0;
    NativeId m_grab = 0;
    bool m_confine = false;
    RECT m_confineRect;
    POINT m_pointer;
    Modifiers m_buttons = 0;
    CursorShape m_cursor = CursorShape::Arrow;
    SIZE m_screen;
    RECT m_workArea;
    bool m_hasClipboard = false;
    std::wstring m_clipboard;
    std::atomic<uint64_t> m_now{1000};
    bool m_idleAdvance = true;
    MemoryTray m_tray;

    std::mutex m_wakeMutex;
    std::condition_variable m_wakeCv;
    bool m_woken = false;
};

// Selects the in-memory backend (before the first window) and returns it.
MemoryBackend& UseMemoryBackend();

}  // namespace ktwin
