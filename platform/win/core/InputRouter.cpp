/*
 * Takes raw events from the core's queue and turns each into at most one message for Next to
 * return. Pointer events pass through hit testing, leave tracking, capture, activation and
 * double-click detection in that order; key events go to the focus or the active window. Button,
 * key and pointer state is updated before an event can be dropped, so later queries stay right.
 * Handlers run in the middle of routing, so a window is checked again after messages are sent to
 * it.
 */
#include "core/InputRouter.h"

#include "core/CursorObject.h"
#include "core/WindowCore.h"

#include <cstdlib>

namespace ktwin {

namespace {

constexpr DWORD kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 2;  // half of SM_CXDOUBLECLK


WPARAM ButtonBit(MouseButton b) {
    switch (b) {
    case MouseButton::Left: return MK_LBUTTON;
    case MouseButton::Right: return MK_RBUTTON;
    case MouseButton::Middle: return MK_MBUTTON;
    }
    return 0;
}

UINT ButtonMessage(MouseButton b, bool pressed) {
    switch (b) {
    case MouseButton::Left: return pressed ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case MouseButton::Right: return pressed ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case MouseButton::Middle: return pressed ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    }
    return WM_NULL;
}

// The right and bottom edges are outside: a width of 10 from 0 covers 0 to 9, so neighbouring
// windows never share a pixel.
bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

WPARAM InputRouter::MouseKeys(Modifiers mods) const {
    WPARAM w = m_buttons;
    if ((mods & MK_SHIFT) || (m_keys[VK_SHIFT] & 0x80)) w |= MK_SHIFT;
    if ((mods & MK_CONTROL) || (m_keys[VK_CONTROL] & 0x80)) w |= MK_CONTROL;
    return w;
}

bool InputRouter::Next(PostedMessage* out) {
    InputEvent ev;
    // An event that yields no message is used up, and the loop goes on to the next one.
    while (m_core.queue().PopInput(&ev)) {
        bool got = ev.type == InputEvent::Type::Key ? RouteKey(ev, out) : RoutePointer(ev, out);
        if (got) return true;
    }
    return false;
}

HWND InputRouter::HitTest(HWND top, POINT pt) const {
    HWND w = top;
    POINT o = m_core.ClientOriginOnScreen(top);
    POINT local;
    local.x = pt.x - o.x;
    local.y = pt.y - o.y;
    for (;;) {
        HWND found = nullptr;
        // The first match in list order wins, so earlier children count as lying in front. Skipped
        // children let the point fall through to a sibling or to the parent.
        for (HWND c : Rec(w)->children) {
            if (!(Rec(c)->style & WS_VISIBLE) || (Rec(c)->style & WS_DISABLED)) continue;
            if (!Contains(Rec(c)->rect, local)) continue;
            if (Rec(c)->region && !Rec(c)->region->contains(local.x - Rec(c)->rect.left, local.y - Rec(c)->rect.top)) continue;
            found = c;
            break;
        }
        if (!found) return w;
        // Child rectangles are relative to their parent, so the point moves into the child's space
        // before the next level: (15, 25) in a child at (10, 20) becomes (5, 5).
        local.x -= Rec(found)->rect.left;
        local.y -= Rec(found)->rect.top;
        w = found;
    }
}

bool InputRouter::RoutePointer(const InputEvent& ev, PostedMessage* out) {
    POINT pt;
    pt.x = ev.x;
    pt.y = ev.y;
    m_pointer = pt;
    if (ev.type == InputEvent::Type::Button) {
        WPARAM bit = ButtonBit(ev.button);
        // Done before the message is built, so a press carries its own button bit in wParam and a
        // release no longer does.
        m_buttons = ev.pressed ? (m_buttons | bit) : (m_buttons & ~bit);
    }
    HWND top = m_core.FromNative(ev.surface);
    HWND under = top ? HitTest(top, pt) : nullptr;
    m_under = under;
    if (m_tracked && m_tracked != under) {
        HWND t = m_tracked;
        // Tracking ends with one WM_MOUSELEAVE; the window has to call TrackLeave again for the
        // next. What counts is the window under the pointer, even while another has the capture.
        m_tracked = nullptr;
        m_core.Post(t, WM_MOUSELEAVE, 0, 0);
    }
    HWND target = m_capture ? m_capture : under;
    if (!target) return false;
    bool press = ev.type == InputEvent::Type::Button && ev.pressed;

    UINT msg = WM_MOUSEMOVE;
    if (ev.type == InputEvent::Type::Button) msg = ButtonMessage(ev.button, ev.pressed);
    if (ev.type == InputEvent::Type::Wheel) msg = WM_MOUSEWHEEL;

    // With a capture the event goes straight to its holder: no disabled check, activation or
    // WM_SETCURSOR.
    if (!m_capture) {
        HWND ttop = m_core.TopLevel(target);
        if (Rec(ttop)->style & WS_DISABLED) {
            // A click on a window disabled by a modal window brings that one forward.
            if (press)
                for (HWND t : m_core.TopLevels())
                    if (Rec(t)->owner == ttop && (Rec(t)->style & WS_VISIBLE) && m_core.CanActivate(t)) {
                        m_core.Activate(t, WA_ACTIVE, true);
                        break;
                    }
            return false;
        }
        if (press && ttop != m_core.active() && m_core.CanActivate(ttop)) {
            // The window is asked before it is activated, and activation comes before the button
            // message. The two ANDEAT answers drop the press, with or without activation.
            LRESULT ma = m_core.Send(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(ttop), MAKELPARAM(HTCLIENT, msg));
            if (ma != MA_NOACTIVATE && ma != MA_NOACTIVATEANDEAT) m_core.Activate(ttop, WA_CLICKACTIVE, true);
            if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return false;
            // The handlers that just ran may have destroyed the target.
            if (!m_core.IsLocal(target)) return false;
        }
        if (ev.type != InputEvent::Type::Wheel) {
            m_core.Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, msg));
            if (!m_core.IsLocal(target)) return false;
        }
    }

    if (press) {
        // A second press counts only on the same window with the same button, at most 500 ms later
        // and at most 2 pixels away on each axis, and only if the window class asks for
        // double-clicks.
        bool dbl = (Rec(target)->cls->style & CS_DBLCLKS) && m_lastClick.hwnd == target &&
                   m_lastClick.button == ev.button && ev.time - m_lastClick.time <= kDoubleClickMs &&
                   std::abs(pt.x - m_lastClick.pt.x) <= kDoubleClickSlop &&
                   std::abs(pt.y - m_lastClick.pt.y) <= kDoubleClickSlop;
        if (dbl) {
            // The distance from down to double-click is the same for the three buttons: 0x0201
            // becomes 0x0203 and 0x0204 becomes 0x0206.
            msg += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
            // Forgetting the click makes a third quick press an ordinary one, so three presses
            // give down, double-click, down.
            m_lastClick.hwnd = nullptr;
        } else {
            m_lastClick.hwnd = target;
            m_lastClick.button = ev.button;
            m_lastClick.time = ev.time;
            m_lastClick.pt = pt;
        }
    }

    MSG& m = out->msg;
    m = MSG();
    out->text.clear();
    m.hwnd = target;
    m.message = msg;
    m.time = ev.time;
    m.pt = pt;
    if (ev.type == InputEvent::Type::Wheel) {
        // Wheel messages carry the delta in the high word and a screen position; the other pointer
        // messages use the target's client coordinates, which can be negative under capture.
        m.wParam = MAKEWPARAM(static_cast<int>(MouseKeys(ev.mods)), ev.delta);
        m.lParam = MAKELPARAM(pt.x, pt.y);
    } else {
        POINT o = m_core.ClientOriginOnScreen(target);
        m.wParam = MouseKeys(ev.mods);
        m.lParam = MAKELPARAM(pt.x - o.x, pt.y - o.y);
    }
    return true;
}

bool InputRouter::RouteKey(const InputEvent& ev, PostedMessage* out) {
    UINT vk = ev.vk & 0xFF;
    bool wasDown = (m_keys[vk] & 0x80) != 0;
    if (ev.pressed) {
        // Only the change from up to down flips the toggle bit, so auto-repeat leaves it alone.
        if (!wasDown) m_keys[vk] ^= 1;  // toggle state, as for Caps Lock
        m_keys[vk] |= 0x80;
    } else {
        m_keys[vk] &= ~0x80;
    }
    // When Alt itself is released its down bit is already cleared, so the `vk` test is what still
    // makes that a system key.
    bool alt = (m_keys[VK_MENU] & 0x80) || vk == VK_MENU;
    HWND target = m_core.focus();
    bool sys = alt;
    // Without a focus the active window gets the key, always as a system key; bit 29 below still
    // tells whether Alt was down.
    if (!target) {
        target = m_core.active();
        sys = true;
    }
    if (!target || !m_core.IsLocal(target) || !m_core.IsEnabledDeep(target)) return false;
    UINT msg = ev.pressed ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // Repeat count 1, bit 29 for Alt, bit 30 for a key that was already down, bit 31 for a
    // release. Without Alt, a repeated press gives 0x40000001 and a release 0xC0000001.
    LPARAM lp = 1 | (static_cast<LPARAM>(wasDown) << 30) | (static_cast<LPARAM>(!ev.pressed) << 31) |
                (static_cast<LPARAM>(alt) << 29);
    MSG& m = out->msg;
    m = MSG();
    m.hwnd = target;
    m.message = msg;
    m.wParam = vk;
    m.lParam = static_cast<LPARAM>(static_cast<uint32_t>(lp));
    m.time = ev.time;
    m.pt = m_pointer;
    out->text = ev.pressed ? ev.text : std::wstring();
    return true;
}

// Works out the grab afresh from m_capture and m_clip, so it must run after either changes. The
// capture's top-level window comes first; a clip alone uses the active window, or else the first
// visible top-level with a native window.
void InputRouter::UpdateGrab() {
    Backend& b = m_core.backend();
    HWND grab = m_capture ? m_core.TopLevel(m_capture) : nullptr;
    if (!grab && m_clip) grab = m_core.active();
    if (!grab && m_clip)
        for (HWND t : m_core.TopLevels())
            if ((Rec(t)->style & WS_VISIBLE) && Rec(t)->native) {
                grab = t;
                break;
            }
    if (grab && Rec(grab)->native)
        b.GrabPointer(Rec(grab)->native, m_clip, m_clipRect);
    else
        b.UngrabPointer();
}

HWND InputRouter::SetCapture(HWND h) {
    HWND old = m_capture;
    if (!m_core.IsLocal(h)) return old;
    // Set before the old holder is told, so its WM_CAPTURECHANGED handler already sees the new
    // capture.
    m_capture = h;
    if (old && old != h && m_core.IsLocal(old))
        m_core.Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(h));
    UpdateGrab();
    return old;
}

void InputRouter::ReleaseCapture() {
    HWND old = m_capture;
    // Cleared before the message is sent, so a handler that releases again finds nothing to
    // release.
    m_capture = nullptr;
    UpdateGrab();
    if (old && m_core.IsLocal(old)) m_core.Send(old, WM_CAPTURECHANGED, 0, 0);
}

bool InputRouter::TrackLeave(HWND h, bool cancel) {
    if (!m_core.IsLocal(h)) return false;
    if (cancel) {
        if (m_tracked == h) m_tracked = nullptr;
        return true;
    }
    // The pointer is already elsewhere, so the leave is posted at once instead of waiting for a
    // change that would not come.
    if (m_under != h) {
        m_core.Post(h, WM_MOUSELEAVE, 0, 0);
        return true;
    }
    m_tracked = h;
    return true;
}

void InputRouter::ClipCursor(const RECT* r) {
    if (r) {
        m_clip = true;
        m_clipRect = *r;
    } else {
        m_clip = false;
    }
    UpdateGrab();
}

bool InputRouter::GetClip(RECT* r) const {
    // `r` may be null and is written only while a clip is active.
    if (m_clip && r) *r = m_clipRect;
    return m_clip;
}

HCURSOR InputRouter::SetCursor(HCURSOR c) {
    HCURSOR old = m_cursor;
    // m_cursorSent matters for the first call: m_cursor starts as null, and a null cursor must
    // still reach the backend to hide the pointer.
    if (c == m_cursor && m_cursorSent) return old;
    m_cursor = c;
    m_cursorSent = true;
    CursorSpec spec;
    if (!c) {
        spec.shape = CursorShape::None;
    } else {
        spec.shape = c->shape;
        spec.image = c->image.get();
        spec.hotX = c->hotX;
        spec.hotY = c->hotY;
    }
    m_core.backend().SetCursor(spec);
    return old;
}

short InputRouter::KeyState(int vk) const {
    vk &= 0xFF;
    bool down;
    // Mouse buttons come from m_buttons, because RoutePointer does not record them in m_keys.
    switch (vk) {
    case VK_LBUTTON: down = (m_buttons & MK_LBUTTON) != 0; break;
    case VK_RBUTTON: down = (m_buttons & MK_RBUTTON) != 0; break;
    case VK_MBUTTON: down = (m_buttons & MK_MBUTTON) != 0; break;
    default: down = (m_keys[vk] & 0x80) != 0;
    }
    // The top bit means down and bit 0 is the toggle: a toggled key gives 1 when up and 0x8001, a
    // negative short, when held.
    int v = (down ? 0x8000 : 0) | (m_keys[vk] & 1);
    return static_cast<short>(v);
}

void InputRouter::Forget(HWND h) {
    // No WM_CAPTURECHANGED is sent to a window that is going away, but the pointer grab must still
    // be updated.
    if (m_capture == h) {
        m_capture = nullptr;
        UpdateGrab();
    }
    if (m_tracked == h) m_tracked = nullptr;
    if (m_under == h) m_under = nullptr;
    if (m_lastClick.hwnd == h) m_lastClick.hwnd = nullptr;
    if (m_hasLastKey && m_lastKey.msg.hwnd == h) m_hasLastKey = false;
}

void InputRouter::RememberKey(const PostedMessage& m) {
    m_lastKey = m;
    // A key without text clears the memory, so text from an earlier key cannot be picked up.
    m_hasLastKey = !m.text.empty();
}

bool InputRouter::KeyText(const MSG& m, std::wstring* text) const {
    if (!m_hasLastKey) return false;
    const MSG& k = m_lastKey.msg;
    // All four fields must match, so text is given only for the remembered message. It is not used
    // up: asking again gives the same text.
    if (k.hwnd != m.hwnd || k.message != m.message || k.wParam != m.wParam || k.time != m.time) return false;
    *text = m_lastKey.text;
    return true;
}

}  // namespace ktwin
