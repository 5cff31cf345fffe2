#pragma once
// The window core: every window of the process, its class, tree, geometry,
// state, focus and activation, and the sending and posting of messages. It
// knows no window system; it drives the current Backend and receives its
// events as the BackendSink.
//
// Threading: the UI thread is the thread that created the first window (or
// first pumped messages). Post() and Send() may be called from any thread;
// everything else belongs to the UI thread.

#include "WinTypes.h"
#include "backend/Backend.h"
#include "core/InputRouter.h"
#include "core/MessageQueue.h"
#include "core/HandleTable.h"
#include "core/Painter.h"
#include "core/TimerTable.h"
#include "core/WindowObject.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace ktwin {

class WindowCore : public BackendSink {
public:
    static WindowCore& Get();

    Backend& backend();
    MessageQueue& queue() { return m_queue; }
    TimerTable& timers() { return m_timers; }
    Painter& painter() { return m_painter; }
    InputRouter& input() { return m_input; }

    bool OnUiThread() const;
    void AdoptUiThread();  // the calling thread becomes the UI thread if none is

    // ---- handles ----
    // The record of a live handle, else null (a destroyed window's handle
    // stays dead even when its slot is reused). Thread-safe; the record
    // itself belongs to the UI thread.
    WindowRecord* Record(HWND h) const;
    bool IsLive(HWND h) const;          // any kind; thread-safe
    bool IsLocal(HWND h) const;         // live and one of ours
    HWND FromNative(NativeId id) const; // our top-level with that surface, or null
    HWND ForeignWindow(NativeId id);    // wrapper for another process's window
    HWND TaskbarWindow();
    // Posts queued for other processes' windows by non-UI threads.
    void FlushForeignPosts();
    std::vector<HWND> TopLevels() const { return m_topLevels; }

    // ---- classes ----
    ATOM RegisterClass(const WNDCLASSEXW& wc);
    bool UnregisterClass(LPCWSTR name);
    const WindowClass* FindClass(LPCWSTR name) const;

    // ---- life ----
    HWND Create(DWORD exStyle, LPCWSTR cls, LPCWSTR name, DWORD style, int x, int y, int w, int h, HWND parent,
                HMENU menu, void* param);
    bool Destroy(HWND h);

    // ---- messages ----
    LRESULT Send(HWND h, UINT msg, WPARAM w, LPARAM l);
    bool Post(HWND h, UINT msg, WPARAM w, LPARAM l);
    LRESULT DefProc(HWND h, UINT msg, WPARAM w, LPARAM l);
    HHOOK AddHook(HOOKPROC proc);
    bool RemoveHook(HHOOK hook);
    LRESULT CallNextHook(HHOOK hook, int code, WPARAM w, LPARAM l);

    // ---- tree and geometry ----
    HWND TopLevel(HWND h) const;
    bool IsAncestor(HWND ancestor, HWND h) const;  // strict
    POINT ClientOriginOnScreen(HWND h) const;
    POINT OffsetInTopLevel(HWND h) const;
    RECT ScreenRect(HWND h) const;
    // Visible itself and through all its ancestors up to the top-level.
    bool IsShownDeep(HWND h) const;
    bool IsEnabledDeep(HWND h) const;
    bool Show(HWND h, int cmd);
    bool SetPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags);
    void SetText(HWND h, const std::wstring& text);
    void SetStyle(HWND h, DWORD style);
    void SetExStyle(HWND h, DWORD exStyle);
    void SetRegion(HWND h, std::unique_ptr<Region> region, bool redraw);
    void SetLayered(HWND h, uint8_t alpha, bool perPixel);

    // ---- focus and activation ----
    HWND focus() const { return m_focus; }
    HWND active() const { return m_active; }
    HWND SetFocus(HWND h);
    // Makes the top-level of `h` the active window (WM_ACTIVATE to the old
    // and the new one). `how` is WA_ACTIVE or WA_CLICKACTIVE. With
    // `tellBackend`, the window system is asked to focus it too.
    bool Activate(HWND h, UINT how, bool tellBackend);
    void Deactivate(bool tellBackend);
    bool Enable(HWND h, bool enable);
    bool CanActivate(HWND h) const;

    // ---- BackendSink ----
    void PointerMoved(NativeId surface, int x, int y, Modifiers mods) override;
    void PointerButton(NativeId surface, int x, int y, MouseButton b, bool pressed, Modifiers mods) override;
    void PointerWheel(NativeId surface, int x, int y, int delta, Modifiers mods) override;
    void Key(NativeId surface, UINT vk, bool pressed, const std::wstring& text, Modifiers mods) override;
    void Exposed(NativeId surface, const RECT& local) override;
    void FocusChanged(NativeId surface, bool in) override;
    void Configured(NativeId surface, const RECT& screen) override;
    void StateChanged(NativeId surface, WindowState state) override;
    void CloseRequested(NativeId surface) override;
    void MessageReceived(NativeId surface, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    WindowCore();
    void EnsureNative(HWND h);
    SurfaceParams NativeParams(HWND h) const;
    void DestroyTree(HWND h);
    void ForgetWindow(HWND h);
    void AfterHide(HWND h);
    void ActivateNext(HWND leaving);
    LRESULT DeliverSent(HWND h, UINT msg, WPARAM w, LPARAM l);
    void MoveLoop(HWND h);
    uint32_t Now();

    std::unique_ptr<Backend> m_ownedBackend;
    std::atomic<Backend*> m_backend{nullptr};
    MessageQueue m_queue;
    TimerTable m_timers;
    Painter m_painter;
    InputRouter m_input;

    mutable std::mutex m_liveMutex;
    HandleTable m_handles;  // guarded by m_liveMutex; written on the UI thread only
    std::vector<HWND> m_topLevels;  // creation order
    std::map<NativeId, HWND> m_foreign;
    std::vector<MSG> m_foreignPosts;  // guarded by m_liveMutex
    HWND m_taskbar = nullptr;
    std::vector<std::unique_ptr<WindowClass>> m_classes;
    struct Hook {
        uintptr_t id;
        HOOKPROC proc;
    };
    std::vector<Hook> m_hooks;  // newest first; HHOOK = the id
    uintptr_t m_nextHookId = 0;

    std::thread::id m_uiThread;
    bool m_hasUiThread = false;
    HWND m_focus = nullptr;
    HWND m_active = nullptr;
    uint64_t m_focusSeq = 0;
    HWND m_focusLeaving = nullptr;  // the window inside WM_KILLFOCUS
    bool m_inConfigure = false;  // applying a move made by the window system
};

// The record of a live handle of the process's window core, else null.
inline WindowRecord* Rec(HWND h) { return WindowCore::Get().Record(h); }

}  // namespace ktwin
