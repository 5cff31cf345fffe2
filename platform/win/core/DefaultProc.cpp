// Default window handling (DefWindowProcW) and the system move loop.
#include "Input.h"
#include "Message.h"
#include "Paint.h"
#include "Window.h"
#include "core/MessagePump.h"
#include "core/WindowCore.h"
#include "resources/WindowIcons.h"

#include <algorithm>
#include <cstring>

// Filled in by the gdi layer when it is linked in; without it the class
// background brush is not painted.
int FillRect(HDC dc, const RECT* r, HBRUSH brush) __attribute__((weak));

namespace ktwin {

namespace {
// Bits in the WINDOWPOS flags that hold back the WM_SIZE and WM_MOVE which DefProc derives from
// WM_WINDOWPOSCHANGED.
constexpr UINT kNoClientSize = 0x0800;
constexpr UINT kNoClientMove = 0x1000;
}  // namespace

LRESULT WindowCore::DefProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (!IsLocal(h)) return 0;
    switch (msg) {
    case WM_NCCREATE: return TRUE;
    case WM_SETTEXT:
        SetText(h, l ? reinterpret_cast<LPCWSTR>(l) : L"");
        return TRUE;
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<wchar_t*>(l);
        if (!buf || w == 0) return 0;
        // `w` counts the terminator: with w = 4 and the text "Hello", three characters and a NUL
        // are written and 3 is returned.
        size_t n = std::min<size_t>(Rec(h)->text.size(), w - 1);
        std::wmemcpy(buf, Rec(h)->text.data(), n);
        buf[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(Rec(h)->text.size());
    case WM_SETICON: {
        // Any value other than ICON_BIG means the small icon. The previous icon is read before it
        // is replaced, because it is the message's result.
        HICON old = w == ICON_BIG ? Rec(h)->bigIcon : Rec(h)->smallIcon;
        (w == ICON_BIG ? Rec(h)->bigIcon : Rec(h)->smallIcon) = reinterpret_cast<HICON>(l);
        ApplyWindowIcons(h);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON: return reinterpret_cast<LRESULT>(w == ICON_BIG ? Rec(h)->bigIcon : Rec(h)->smallIcon);
    case WM_PAINT: {
        PAINTSTRUCT ps;
        m_painter.BeginPaint(h, &ps);
        m_painter.EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH br = Rec(h)->cls ? Rec(h)->cls->background : nullptr;
        // Small integers are system colour indexes (COLOR_* + 1), not brushes.
        if (!br || reinterpret_cast<uintptr_t>(br) < 0x10000 || !FillRect) return 0;
        RECT r;
        r.right = Rec(h)->width();
        r.bottom = Rec(h)->height();
        FillRect(reinterpret_cast<HDC>(w), &r, br);
        return 1;
    }
    case WM_CLOSE: Destroy(h); return 0;
    case WM_SYSCOMMAND:
        // The low four bits are not part of the command, so 0xF062 still counts as SC_CLOSE
        // (0xF060).
        switch (w & 0xFFF0) {
        // Closing goes through WM_CLOSE so that the window's own procedure can refuse it; only the
        // default WM_CLOSE handling destroys the window.
        case SC_CLOSE: Send(h, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: Show(h, SW_MINIMIZE); break;
        case SC_RESTORE: Show(h, SW_RESTORE); break;
        default: break;
        }
        return 0;
    case WM_SYSKEYDOWN:
        // Bit 29 says that Alt is down. RouteKey also makes WM_SYSKEYDOWN when no window has the
        // focus, and a plain F4 arriving that way must not close anything.
        if (w == VK_F4 && (l & (1 << 29))) Post(TopLevel(h), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SETCURSOR:
        if (Rec(h)->isChild() && Send(Rec(h)->parent, WM_SETCURSOR, w, l)) return TRUE;
        if (LOWORD(static_cast<uintptr_t>(l)) == HTCLIENT && Rec(h)->cls && Rec(h)->cls->cursor) {
            m_input.SetCursor(Rec(h)->cls->cursor);
            return TRUE;
        }
        return FALSE;
    case WM_MOUSEACTIVATE:
        if (Rec(h)->isChild()) {
            // The parent decides first, and 0 from it counts as no answer. RoutePointer acts on
            // the result.
            LRESULT r = Send(Rec(h)->parent, WM_MOUSEACTIVATE, w, l);
            if (r) return r;
        }
        return MA_ACTIVATE;
    case WM_MOUSEWHEEL:
        // The wheel climbs from child to parent until a window handles it. Its position is in
        // screen coordinates, so it needs no conversion on the way.
        if (Rec(h)->isChild()) return Send(Rec(h)->parent, msg, w, l);
        return 0;
    case WM_ACTIVATE:
        // A focus already inside this top-level window stays where it is, so activation does not
        // pull it away from a child.
        if (LOWORD(w) != WA_INACTIVE && !Rec(h)->iconic && !(m_focus && TopLevel(m_focus) == h)) SetFocus(h);
        return 0;
    case WM_WINDOWPOSCHANGED: {
        auto* wp = reinterpret_cast<const WINDOWPOS*>(l);
        if (!wp) return 0;
        if (!(wp->flags & kNoClientMove)) Send(h, WM_MOVE, 0, MAKELPARAM(Rec(h)->rect.left, Rec(h)->rect.top));
        // The WM_MOVE handler may have destroyed the window, so it is checked again before its
        // record is read.
        if (IsLocal(h) && !(wp->flags & kNoClientSize))
            Send(h, WM_SIZE, Rec(h)->iconic ? SIZE_MINIMIZED : SIZE_RESTORED, MAKELPARAM(Rec(h)->width(), Rec(h)->height()));
        return 0;
    }
    case WM_NCLBUTTONDOWN:
        if (w == HTCAPTION) MoveLoop(TopLevel(h));
        return 0;
    case WM_NCHITTEST: return HTCLIENT;
    case WM_QUERYDRAGICON: return reinterpret_cast<LRESULT>(Rec(h)->smallIcon ? Rec(h)->smallIcon : Rec(h)->bigIcon);
    default: return 0;
    }
}

// The window follows the pointer while the left button stays down.
void WindowCore::MoveLoop(HWND h) {
    // Runs a message loop of its own, so the WM_NCLBUTTONDOWN that started it returns only when
    // the drag is over. Handlers called meanwhile may destroy the window or take the capture,
    // which is why both are tested in each round.
    if (!IsLocal(h) || !(Rec(h)->style & WS_VISIBLE)) return;
    if (!(m_input.KeyState(VK_LBUTTON) & 0x8000)) return;  // released already
    // Each position is worked out from these two starting values, not from the last step, so
    // errors do not add up. A window at left 100 grabbed at x = 130 lands at 120 when the pointer
    // reaches 150.
    POINT start = m_input.pointer();
    RECT startRect = Rec(h)->rect;
    // With the capture, pointer messages keep coming to `h` even when the pointer leaves it.
    m_input.SetCapture(h);
    Send(h, WM_ENTERSIZEMOVE, 0, 0);
    MessagePump& pump = MessagePump::Get();
    MSG msg;
    for (;;) {
        if (!pump.GetOne(&msg, nullptr, 0, 0)) {
            // The quit request was taken by this inner loop; posting it again lets the outer loop
            // end with the same exit code.
            m_queue.PostQuit(static_cast<int>(msg.wParam));
            break;
        }
        // The drag is over, but the message already taken from the queue still has to reach its
        // window.
        if (!IsLocal(h) || m_input.capture() != h) {
            pump.Translate(&msg);
            pump.Dispatch(&msg);
            break;
        }
        if (msg.hwnd == h && msg.message == WM_MOUSEMOVE) {
            SetPos(h, nullptr, startRect.left + msg.pt.x - start.x, startRect.top + msg.pt.y - start.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
            continue;
        }
        if (msg.hwnd == h && (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONDOWN)) break;
        // Escape puts the window back where the drag began, whichever window the key was meant
        // for.
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            SetPos(h, nullptr, startRect.left, startRect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
        pump.Translate(&msg);
        pump.Dispatch(&msg);
    }
    if (IsLocal(h)) {
        // Given up only if still held, so a capture that another window took in the meantime
        // survives.
        if (m_input.capture() == h) m_input.ReleaseCapture();
        Send(h, WM_EXITSIZEMOVE, 0, 0);
    }
}

}  // namespace ktwin
