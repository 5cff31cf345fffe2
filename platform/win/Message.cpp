/*
 * Win32-style message, timer and hook calls are thin adapters over two singletons: WindowCore
 * sends, posts and keeps timers and hooks, and MessagePump retrieves, translates and dispatches.
 * Real logic sits in the dialog functions. IsDialogMessageW first decides whether a message
 * belongs to the dialog, then treats Tab, Enter and Esc itself and passes the rest to
 * TranslateMessage and DispatchMessageW. It finds the next focus target with GetNextDlgTabItem.
 */
#include "Message.h"

#include "Window.h"
#include "core/MessagePump.h"
#include "core/WindowCore.h"

#include <algorithm>
#include <sys/syscall.h>
#include <vector>
#include <unistd.h>

using ktwin::MessagePump;
using ktwin::Rec;
using ktwin::WindowCore;

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return WindowCore::Get().Send(hwnd, msg, wParam, lParam);
}

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return WindowCore::Get().Post(hwnd, msg, wParam, lParam) ? TRUE : FALSE;
}

void PostQuitMessage(int code) { WindowCore::Get().queue().PostQuit(code); }

BOOL GetMessageW(MSG* msg, HWND hwnd, UINT min, UINT max) {
    if (!msg) return -1;
    return MessagePump::Get().GetOne(msg, hwnd, min, max) ? TRUE : FALSE;
}

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove) {
    if (!msg) return FALSE;
    return MessagePump::Get().Peek(msg, hwnd, min, max, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL WaitMessage() {
    MSG m;
    // Peeking without removal leaves a waiting message in the queue for the caller's next
    // retrieval; the thread blocks only when nothing is there.
    if (!MessagePump::Get().Peek(&m, nullptr, 0, 0, false)) MessagePump::Get().WaitForWork();
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg) { return MessagePump::Get().Translate(msg) ? TRUE : FALSE; }
LRESULT DispatchMessageW(const MSG* msg) { return MessagePump::Get().Dispatch(msg); }
DWORD GetMessageTime() { return MessagePump::Get().lastTime(); }

DWORD GetMessagePos() {
    POINT p = MessagePump::Get().lastPos();
    // x goes into the low 16 bits and y into the high 16: (10, 2) gives 0x0002000A.
    return static_cast<DWORD>(MAKELONG(p.x, p.y));
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    WindowCore& core = WindowCore::Get();
    if (hwnd && !core.IsLocal(hwnd)) return 0;
    // Runs before the timer is stored, and only once the window has passed the check above, so a
    // refused call changes nothing.
    core.AdoptUiThread();
    UINT_PTR r = core.timers().Set(hwnd, id, elapseMs, proc, core.backend().NowMs());
    // A window timer is known by the caller's id, with 0 reported as 1. Without a window the id is
    // the one the timer table returned, and the caller needs it for KillTimer.
    return hwnd ? (id ? id : 1) : r;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) { return WindowCore::Get().timers().Kill(hwnd, id) ? TRUE : FALSE; }

DWORD GetTickCount() { return static_cast<DWORD>(WindowCore::Get().backend().NowMs()); }

void Sleep(DWORD ms) { WindowCore::Get().backend().SleepMs(ms); }

int RunModalLoop(HWND hwnd, const std::function<bool(MSG&)>& preTranslate) {
    return MessagePump::Get().RunModal(hwnd, preTranslate);
}

void EndModalLoop(HWND hwnd, int result) { MessagePump::Get().EndModal(hwnd, result); }

bool InModalLoop(HWND hwnd) { return MessagePump::Get().InModal(hwnd); }

HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous) {
    WindowCore& core = WindowCore::Get();
    if (!core.IsLocal(dlg)) return nullptr;
    // Candidates are direct children only, in the order of the children list, which is therefore
    // the tab order.
    std::vector<HWND> stops;
    for (HWND c : Rec(dlg)->children)
        if ((Rec(c)->style & WS_TABSTOP) && (Rec(c)->style & WS_VISIBLE) && !(Rec(c)->style & WS_DISABLED)) stops.push_back(c);
    if (stops.empty()) return nullptr;
    // The control may be a descendant of a tab stop.
    while (ctl && Rec(ctl)->isChild() && Rec(ctl)->parent != dlg) ctl = Rec(ctl)->parent;
    auto it = std::find(stops.begin(), stops.end(), ctl);
    // The focus is on no stop, or nowhere: going forward enters at the first stop, going back at
    // the last.
    if (it == stops.end()) return previous ? stops.back() : stops.front();
    size_t i = static_cast<size_t>(it - stops.begin());
    size_t n = stops.size();
    // Wraps at both ends. Adding n before subtracting keeps the unsigned value from going below
    // zero: with three stops, back from 0 gives (0 + 3 - 1) % 3 = 2.
    return stops[previous ? (i + n - 1) % n : (i + 1) % n];
}

BOOL IsDialogMessageW(HWND dlg, MSG* msg) {
    WindowCore& core = WindowCore::Get();
    if (!msg || !core.IsLocal(dlg) || !msg->hwnd) return FALSE;
    if (msg->hwnd != dlg && !core.IsAncestor(dlg, msg->hwnd)) return FALSE;
    HWND target = msg->hwnd;
    // Asks the control that got the key, passing the key and the message, which codes it wants for
    // itself. The callers skip this when the dialog itself is the target.
    auto wants = [&](WPARAM key) {
        LRESULT code = core.Send(target, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(msg));
        return code;
    };
    switch (msg->message) {
    case WM_KEYDOWN:
        switch (msg->wParam) {
        case VK_TAB: {
            // Leaving the switch here does not drop the key: it falls through to normal
            // translation and dispatch below, so the control receives its Tab.
            if (target != dlg && (wants(VK_TAB) & (DLGC_WANTTAB | DLGC_WANTALLKEYS))) break;
            // The high bit of the key state means the key is down.
            bool back = (core.input().KeyState(VK_SHIFT) & 0x8000) != 0;
            if (HWND next = GetNextDlgTabItem(dlg, core.focus(), back ? TRUE : FALSE)) {
                core.SetFocus(next);
                // The focus change comes first, so the window is checked again before it is used.
                // A control that reports DLGC_HASSETSEL then gets its whole text selected.
                if (core.IsLocal(next) && (core.Send(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL))
                    core.Send(next, EM_SETSEL, 0, -1);
            }
            return TRUE;
        }
        case VK_RETURN:
            if (target != dlg && (wants(VK_RETURN) & DLGC_WANTALLKEYS)) break;
            core.Send(dlg, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
            return TRUE;
        case VK_ESCAPE:
            if (target != dlg && (wants(VK_ESCAPE) & DLGC_WANTALLKEYS)) break;
            core.Send(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
            return TRUE;
        default: break;
        }
        break;
    default: break;
    }
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}

HHOOK SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId) {
    // Only a call-window-procedure hook for the calling thread is accepted; a thread id of 0
    // counts as the calling thread here.
    if (idHook != WH_CALLWNDPROC || (threadId && threadId != GetCurrentThreadId())) return nullptr;
    return WindowCore::Get().AddHook(proc);
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    return WindowCore::Get().CallNextHook(hook, code, wParam, lParam);
}

BOOL UnhookWindowsHookEx(HHOOK hook) { return WindowCore::Get().RemoveHook(hook) ? TRUE : FALSE; }

// This is the kernel's thread id, which is unique across processes, unlike a pthread_t.
DWORD GetCurrentThreadId() { return static_cast<DWORD>(syscall(SYS_gettid)); }

namespace ktwin {

int PumpPendingMessages() { return MessagePump::Get().PumpPending(); }

bool NextTimerDue(uint64_t* dueMs) { return WindowCore::Get().timers().NextDue(dueMs); }

}  // namespace ktwin
