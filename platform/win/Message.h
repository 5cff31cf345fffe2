#pragma once
// Messages, the queue, timers, modal loops, dialog keyboard handling and
// window hooks. PostMessageW, PostThreadMessage-like posts with a null
// window, and SendMessageW are thread-safe (a send from another thread is
// handled on the UI thread while it pumps messages, and waits); everything
// else runs on the UI thread.

#include "WinTypes.h"

#include <functional>

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Any thread. Our windows: queued for the UI thread. Another process's
// window: delivered through the window system.
BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int code);

// Order of retrieval: messages sent from other threads (handled inside),
// posted messages, input, WM_QUIT, WM_PAINT, WM_TIMER.
BOOL GetMessageW(MSG* msg, HWND hwnd, UINT min, UINT max);
BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove);
BOOL WaitMessage();
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);
DWORD GetMessageTime();
DWORD GetMessagePos();

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
// Milliseconds of the backend's clock (the test clock on the in-memory backend).
DWORD GetTickCount();
// Blocks without pumping messages.
void Sleep(DWORD ms);

// A modal loop for `hwnd`: disables its owner, then retrieves and
// dispatches messages (timers and posted messages included) until
// EndModalLoop(hwnd, result). Loops nest; each ends only when its own end
// was asked for and every loop started inside it has ended. The owner is
// enabled again (and activated if `hwnd` was active) before it returns.
// Each message goes first to `preTranslate` (true = handled), else to
// IsDialogMessageW(hwnd), else TranslateMessage + DispatchMessage. A
// WM_QUIT ends the loop (returning -1) and is posted again for the outer
// loop. Returns the result, or -1 if the window was destroyed first.
int RunModalLoop(HWND hwnd, const std::function<bool(MSG&)>& preTranslate = {});
void EndModalLoop(HWND hwnd, int result);
// Whether a modal loop for `hwnd` is running.
bool InModalLoop(HWND hwnd);

// Standard dialog keyboard handling for messages to `dlg` or its
// descendants: Tab / Shift+Tab move the focus between visible, enabled
// WS_TABSTOP children; Enter sends WM_COMMAND IDOK and Esc IDCANCEL, unless
// the focused control asks for the key through WM_GETDLGCODE. Every other
// message for the dialog is translated and dispatched. Returns TRUE when
// the message was for the dialog.
BOOL IsDialogMessageW(HWND dlg, MSG* msg);
HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous);

// WH_CALLWNDPROC for the current thread: the hook sees every message sent
// to the thread's windows (HC_ACTION, lParam = CWPSTRUCT*) before the window.
HHOOK SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE mod, DWORD threadId);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
BOOL UnhookWindowsHookEx(HHOOK hook);

DWORD GetCurrentThreadId();

namespace ktwin {
// Dispatches everything that is due now without waiting (WM_QUIT is left
// for the next GetMessage). Returns how many messages were dispatched.
int PumpPendingMessages();
// When the next timer is due on the backend's clock; false when none is.
bool NextTimerDue(uint64_t* dueMs);
}  // namespace ktwin
