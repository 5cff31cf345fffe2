#pragma once
// Windows: classes, creation and destruction, window procedures, window
// words, the tree, showing, placement, text, focus, activation, regions,
// layering, and finding windows (also other processes' top-levels).
// UI thread only, except IsWindow.

#include "WinTypes.h"

#include <string>

// ---- classes and procedures ----
ATOM RegisterClassW(const WNDCLASSW* wc);
ATOM RegisterClassExW(const WNDCLASSEXW* wc);
BOOL UnregisterClassW(LPCWSTR name, HINSTANCE inst);
BOOL GetClassInfoExW(HINSTANCE inst, LPCWSTR name, WNDCLASSEXW* out);
// At most `max` - 1 characters plus the terminator; returns the length copied.
int GetClassNameW(HWND hwnd, LPWSTR buf, int max);

HWND CreateWindowExW(DWORD exStyle, LPCWSTR cls, LPCWSTR name, DWORD style, int x, int y, int w, int h,
                     HWND parent, HMENU menu, HINSTANCE inst, void* param);
inline HWND CreateWindowW(LPCWSTR cls, LPCWSTR name, DWORD style, int x, int y, int w, int h, HWND parent, HMENU menu,
                          HINSTANCE inst, void* param) {
    return CreateWindowExW(0, cls, name, style, x, y, w, h, parent, menu, inst, param);
}
BOOL DestroyWindow(HWND hwnd);
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Default handling of the built-in dialog class "#32770": WM_CLOSE posts
// WM_COMMAND IDCANCEL; the focused control is remembered across
// deactivation and restored on activation.
LRESULT DefDlgProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
inline LONG GetWindowLongW(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrW(hwnd, index)); }
inline LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
    return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, value));
}

// ---- the tree ----
BOOL IsWindow(HWND hwnd);  // any thread
HWND GetParent(HWND hwnd);  // the parent of a child, else the owner
HWND GetAncestor(HWND hwnd, UINT flags);  // GA_PARENT 1, GA_ROOT 2, GA_ROOTOWNER 3
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetDlgItem(HWND dlg, int id);
int GetDlgCtrlID(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetDesktopWindow();  // null: the desktop is not a window here
HWND WindowFromPoint(POINT screen);
HWND ChildWindowFromPoint(HWND parent, POINT client);

// ---- showing and state ----
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);  // returns whether it was disabled
BOOL IsWindowEnabled(HWND hwnd);

// ---- placement ----
BOOL MoveWindow(HWND hwnd, int x, int y, int w, int h, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
BOOL GetWindowRect(HWND hwnd, RECT* r);  // screen coordinates
BOOL GetClientRect(HWND hwnd, RECT* r);  // (0, 0, width, height): windows have no frame here
BOOL ClientToScreen(HWND hwnd, POINT* p);
BOOL ScreenToClient(HWND hwnd, POINT* p);
int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count);
BOOL BringWindowToTop(HWND hwnd);

// ---- text ----
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
int GetWindowTextW(HWND hwnd, LPWSTR buf, int max);
int GetWindowTextLengthW(HWND hwnd);

// ---- focus and activation ----
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
// Our windows: activates. Another process's window: restores and raises it
// through the window system.
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();

// ---- regions and layering ----
// Takes ownership of `rgn` (window coordinates; null removes the region).
// Outside the region nothing of the window is drawn and clicks pass to
// whatever is below.
int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw);
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags);
// Sets the picture of a layered top-level from `src` (premultiplied ARGB
// with AC_SRC_ALPHA) and optionally moves/resizes it; the screen changes at
// once. Such a window gets no WM_PAINT until WS_EX_LAYERED is removed.
BOOL UpdateLayeredWindow(HWND hwnd, HDC dst, const POINT* dstPt, const SIZE* size, HDC src, const POINT* srcPt,
                         COLORREF key, const BLENDFUNCTION* blend, DWORD flags);

// ---- finding windows ----
// Our top-levels first, then other processes' top-levels by title. The
// class "Shell_TrayWnd" names the desktop's task bar: its rectangle is the
// strip below the work area (hidden when there is none).
HWND FindWindowW(LPCWSTR cls, LPCWSTR title);

// ---- screen ----
int GetSystemMetrics(int index);
// Height of the task bar: screen height minus the bottom of the work area.
int GetTaskbarHeight();
BOOL GetWorkArea(RECT* r);
