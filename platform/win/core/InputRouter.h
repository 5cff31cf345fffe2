#pragma once
// Turns raw input from the backend into window messages: hit testing of
// child windows, mouse capture, mouse-leave tracking, WM_SETCURSOR,
// click activation, double-clicks, keyboard focus and key state, cursor
// shape, pointer confinement. UI thread only.

#include "WinTypes.h"
#include "backend/Backend.h"
#include "core/MessageQueue.h"

#include <deque>

namespace ktwin {

class WindowCore;

class InputRouter {
public:
    explicit InputRouter(WindowCore& core) : m_core(core) {}

    // Routes queued raw input until a message results; false when the
    // input queue is empty.
    bool Next(PostedMessage* out);

    // The deepest visible, enabled window under screen point `pt` inside
    // top-level `top` (the top-level itself when no child is hit).
    HWND HitTest(HWND top, POINT pt) const;

    HWND capture() const { return m_capture; }
    HWND SetCapture(HWND h);
    void ReleaseCapture();
    bool TrackLeave(HWND h, bool cancel);
    void ClipCursor(const RECT* r);
    bool GetClip(RECT* r) const;

    POINT pointer() const { return m_pointer; }
    void SetPointer(POINT p) { m_pointer = p; }
    HCURSOR SetCursor(HCURSOR c);
    HCURSOR cursor() const { return m_cursor; }
    short KeyState(int vk) const;

    // The window is going away: drop every reference to it.
    void Forget(HWND h);
    // The text typed by the key message last retrieved, for TranslateMessage.
    void RememberKey(const PostedMessage& m);
    bool KeyText(const MSG& m, std::wstring* text) const;

private:
    bool RoutePointer(const InputEvent& ev, PostedMessage* out);
    bool RouteKey(const InputEvent& ev, PostedMessage* out);
    void UpdateGrab();
    WPARAM MouseKeys(Modifiers mods) const;

    WindowCore& m_core;
    POINT m_pointer;
    WPARAM m_buttons = 0;  // MK_LBUTTON | MK_RBUTTON | MK_MBUTTON
    HWND m_capture = nullptr;
    HWND m_tracked = nullptr;
    HWND m_under = nullptr;
    bool m_clip = false;
    RECT m_clipRect;
    HCURSOR m_cursor = nullptr;
    bool m_cursorSent = false;
    unsigned char m_keys[256] = {};

    struct LastClick {
        HWND hwnd = nullptr;
        MouseButton button = MouseButton::Left;
        DWORD time = 0;
        POINT pt;
    } m_lastClick;

    PostedMessage m_lastKey;
    bool m_hasLastKey = false;
};

}  // namespace ktwin
