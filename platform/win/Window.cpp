/*
 * Provides the handle-based window calls as a thin layer over the one WindowCore. A call first
 * checks its handle, then reads the window's record through Rec or hands the change to the core,
 * its painter or its backend. Most calls accept only local windows; a few also take the taskbar
 * and foreign windows, and branch on the record's kind. Text of local windows travels as messages,
 * so their window procedures take part. A window has no separate frame here: its client area is
 * its whole rectangle.
 */
#include "Window.h"

#include "Message.h"
#include "Paint.h"
#include "Process.h"
#include "core/WindowCore.h"
#include "gdi/DeviceContext.h"

#include <algorithm>
#include <cstring>

using ktwin::Rec;
using ktwin::WindowCore;

namespace {

WindowCore& Core() { return WindowCore::Get(); }
// The guard for handles that come from a caller. It has to pass before Rec(h) is read.
bool Local(HWND h) { return Core().IsLocal(h); }

RECT MakeRect(int l, int t, int r, int b) {
    RECT x;
    x.left = l;
    x.top = t;
    x.right = r;
    x.bottom = b;
    return x;
}

// Copies at most max - 1 characters, so the terminator always fits, and returns the count without
// it: "Window" with max 5 gives "Wind" and 4.
int CopyOut(const std::wstring& s, LPWSTR buf, int max) {
    if (!buf || max <= 0) return 0;
    int n = std::min<int>(static_cast<int>(s.size()), max - 1);
    std::wmemcpy(buf, s.data(), n);
    buf[n] = 0;
    return n;
}

}  // namespace

// ---- classes and procedures ----

ATOM RegisterClassW(const WNDCLASSW* wc) {
    if (!wc) return 0;
    // hIconSm has no counterpart in the smaller record and stays null; cbSize is set by its own
    // initialiser.
    WNDCLASSEXW ex;
    ex.style = wc->style;
    ex.lpfnWndProc = wc->lpfnWndProc;
    ex.cbClsExtra = wc->cbClsExtra;
    ex.cbWndExtra = wc->cbWndExtra;
    ex.hInstance = wc->hInstance;
    ex.hIcon = wc->hIcon;
    ex.hCursor = wc->hCursor;
    ex.hbrBackground = wc->hbrBackground;
    ex.lpszMenuName = wc->lpszMenuName;
    ex.lpszClassName = wc->lpszClassName;
    return Core().RegisterClass(ex);
}

ATOM RegisterClassExW(const WNDCLASSEXW* wc) { return wc ? Core().RegisterClass(*wc) : 0; }

// The instance is ignored here and in GetClassInfoExW: a class is identified by its name alone.
BOOL UnregisterClassW(LPCWSTR name, HINSTANCE) { return Core().UnregisterClass(name) ? TRUE : FALSE; }

BOOL GetClassInfoExW(HINSTANCE, LPCWSTR name, WNDCLASSEXW* out) {
    const ktwin::WindowClass* c = Core().FindClass(name);
    if (!c || !out) return FALSE;
    *out = WNDCLASSEXW();
    // Only what the class record supplies is filled in. The other fields keep the defaults just
    // assigned, so hInstance, lpszMenuName and hIconSm read as null.
    out->style = c->style;
    out->lpfnWndProc = c->proc;
    out->cbWndExtra = c->wndExtra;
    out->hIcon = c->icon;
    out->hCursor = c->cursor;
    out->hbrBackground = c->background;
    // Points into the class's own string, so the caller must not free it or use it after the class
    // is gone.
    out->lpszClassName = c->name.c_str();
    return TRUE;
}

int GetClassNameW(HWND hwnd, LPWSTR buf, int max) {
    if (!Local(hwnd) || !Rec(hwnd)->cls) return 0;
    return CopyOut(Rec(hwnd)->cls->name, buf, max);
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR cls, LPCWSTR name, DWORD style, int x, int y, int w, int h,
                     HWND parent, HMENU menu, HINSTANCE, void* param) {
    return Core().Create(exStyle, cls, name, style, x, y, w, h, parent, menu, param);
}

BOOL DestroyWindow(HWND hwnd) { return Core().Destroy(hwnd) ? TRUE : FALSE; }

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return Core().DefProc(hwnd, msg, wParam, lParam);
}

// Calls the procedure directly, without looking at the window. A subclass uses it to pass messages
// on to the procedure that SetWindowLongPtrW returned when it was replaced.
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

// Default handling for dialogs: closing becomes a Cancel command, and the focused control is
// remembered on deactivation and restored on activation. Other messages go to the core's default.
LRESULT DefDlgProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowCore& core = Core();
    if (!core.IsLocal(hwnd)) return 0;
    switch (msg) {
    case WM_CLOSE:
        // Posted, not sent, so the Cancel command is handled after this message has returned. The
        // dialog is not destroyed here; that is left to whoever handles the command.
        PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND f = core.focus();
            // A focus outside the dialog is not recorded, so an earlier saved control stays
            // remembered.
            if (f && core.IsAncestor(hwnd, f)) Rec(hwnd)->savedFocus = f;
            return 0;
        }
        // The saved control may have been destroyed, moved elsewhere, hidden or disabled in the
        // meantime. IsLocal comes first because the later tests need a valid handle; if any test
        // fails, the default activation runs.
        if (Rec(hwnd)->savedFocus && core.IsLocal(Rec(hwnd)->savedFocus) && core.IsAncestor(hwnd, Rec(hwnd)->savedFocus) &&
            core.IsShownDeep(Rec(hwnd)->savedFocus) && core.IsEnabledDeep(Rec(hwnd)->savedFocus)) {
            core.SetFocus(Rec(hwnd)->savedFocus);
            return 0;
        }
        return core.DefProc(hwnd, msg, wParam, lParam);
    case WM_SETFOCUS:
        // The dialog passes the focus on to its first tab stop.
        if (HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE)) {
            core.SetFocus(first);
            return 0;
        }
        // Without a tab stop no focus is moved, and the message still counts as handled.
        return 0;
    default: return core.DefProc(hwnd, msg, wParam, lParam);
    }
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
    if (!Local(hwnd)) return 0;
    switch (index) {
    case GWL_STYLE: return static_cast<LONG_PTR>(Rec(hwnd)->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(Rec(hwnd)->exStyle);
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(Rec(hwnd)->proc);
    case GWLP_USERDATA: return Rec(hwnd)->userData;
    case GWLP_ID: return Rec(hwnd)->id;
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(Rec(hwnd)->isChild() ? Rec(hwnd)->parent : Rec(hwnd)->owner);
    case GWLP_HINSTANCE: return 0;
    default:
        // An index from 0 up is a byte offset, turned into a slot number: with 8-byte slots,
        // offset 16 is slot 2, and 20 falls into the same slot. The sign is tested first because a
        // negative index cast to size_t would become huge.
        if (index >= 0 && static_cast<size_t>(index) / sizeof(LONG_PTR) < Rec(hwnd)->extra.size())
            return Rec(hwnd)->extra[index / sizeof(LONG_PTR)];
        // Zero is also a legitimate stored value, so the error code is what marks a bad index.
        SetLastError(1413);  // invalid index
        return 0;
    }
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    if (!Local(hwnd)) return 0;
    // Read before the change, since the caller gets the previous value back. For an unknown index
    // this also sets the error code, and the switch below then stores nothing.
    LONG_PTR old = GetWindowLongPtrW(hwnd, index);
    switch (index) {
    case GWL_STYLE: Core().SetStyle(hwnd, static_cast<DWORD>(value)); break;
    case GWL_EXSTYLE: Core().SetExStyle(hwnd, static_cast<DWORD>(value)); break;
    case GWLP_WNDPROC:
        // A null procedure is ignored, so the window keeps the one it has.
        if (value) Rec(hwnd)->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_USERDATA: Rec(hwnd)->userData = value; break;
    case GWLP_ID: Rec(hwnd)->id = value; break;
    case GWLP_HWNDPARENT:
        // Sets the owner of a top-level window. For a child the value is ignored and only its
        // current parent is returned.
        if (!Rec(hwnd)->isChild()) Rec(hwnd)->owner = reinterpret_cast<HWND>(value);
        break;
    default:
        if (index >= 0 && static_cast<size_t>(index) / sizeof(LONG_PTR) < Rec(hwnd)->extra.size())
            Rec(hwnd)->extra[index / sizeof(LONG_PTR)] = value;
        break;
    }
    return old;
}

// ---- the tree ----

BOOL IsWindow(HWND hwnd) {
    WindowCore& core = Core();
    if (!core.IsLive(hwnd)) return FALSE;
    // A foreign window can vanish without the core noticing, so the backend is asked, but only on
    // the UI thread. Other threads get TRUE as long as the handle itself is live.
    if (Rec(hwnd)->kind == WindowRecord::Kind::Foreign && core.OnUiThread())
        return core.backend().WindowExists(Rec(hwnd)->native) ? TRUE : FALSE;
    return TRUE;
}

// Gives the owner for a top-level window, unlike GetAncestor with GA_PARENT, which gives null
// there.
HWND GetParent(HWND hwnd) {
    if (!Local(hwnd)) return nullptr;
    return Rec(hwnd)->isChild() ? Rec(hwnd)->parent : Rec(hwnd)->owner;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    if (!Local(hwnd)) return nullptr;
    switch (flags) {
    case GA_PARENT: return Rec(hwnd)->isChild() ? Rec(hwnd)->parent : nullptr;
    case GA_ROOT: return Core().TopLevel(hwnd);
    case GA_ROOTOWNER: {
        // Climbs from owner to owner until a window has none, so owner links must not form a loop.
        HWND h = Core().TopLevel(hwnd);
        while (Rec(h)->owner) h = Rec(h)->owner;
        return h;
    }
    default: return nullptr;
    }
}

HWND GetWindow(HWND hwnd, UINT cmd) {
    if (!Local(hwnd)) return nullptr;
    WindowCore& core = Core();
    // The list is a copy, so "it" stays valid whatever happens to the original. "First" and "next"
    // follow this list's order.
    std::vector<HWND> siblings = Rec(hwnd)->isChild() ? Rec(Rec(hwnd)->parent)->children : core.TopLevels();
    auto it = std::find(siblings.begin(), siblings.end(), hwnd);
    switch (cmd) {
    case GW_CHILD: return Rec(hwnd)->children.empty() ? nullptr : Rec(hwnd)->children.front();
    case GW_OWNER: return Rec(hwnd)->isChild() ? nullptr : Rec(hwnd)->owner;
    case GW_HWNDFIRST: return siblings.empty() ? nullptr : siblings.front();
    case GW_HWNDLAST: return siblings.empty() ? nullptr : siblings.back();
    // The end check has to come before it + 1, in case the window is not in the list.
    case GW_HWNDNEXT: return (it == siblings.end() || it + 1 == siblings.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == siblings.begin() || it == siblings.end()) ? nullptr : *(it - 1);
    default: return nullptr;
    }
}

// Searches direct children only; with duplicate ids the first one in the list wins.
HWND GetDlgItem(HWND dlg, int id) {
    if (!Local(dlg)) return nullptr;
    for (HWND c : Rec(dlg)->children)
        if (Rec(c)->id == id) return c;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) { return Local(hwnd) && Rec(hwnd)->isChild() ? static_cast<int>(Rec(hwnd)->id) : 0; }

BOOL IsChild(HWND parent, HWND hwnd) {
    return Local(parent) && Local(hwnd) && Core().IsAncestor(parent, hwnd) ? TRUE : FALSE;
}

// The desktop has no window object. Null still works as "the screen" in MapWindowPoints.
HWND GetDesktopWindow() { return nullptr; }

HWND WindowFromPoint(POINT screen) {
    WindowCore& core = Core();
    std::vector<HWND> tops = core.TopLevels();
    // Most recently created top-levels are assumed to be on top; top-most first.
    for (int pass = 0; pass < 2; ++pass) {
        for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
            HWND t = *it;
            bool topmost = (Rec(t)->exStyle & WS_EX_TOPMOST) != 0;
            // The first pass takes only topmost windows and the second only the others, so a
            // topmost window wins however early it was created.
            if ((pass == 0) != topmost) continue;
            if (!(Rec(t)->style & WS_VISIBLE) || Rec(t)->iconic) continue;
            RECT r = Rec(t)->rect;
            if (screen.x < r.left || screen.x >= r.right || screen.y < r.top || screen.y >= r.bottom) continue;
            // Regions are kept relative to the window's corner: with left at 100, screen x 130 is
            // tested as 30. A point cut away by the shape falls through to the windows below.
            if (Rec(t)->region && !Rec(t)->region->contains(screen.x - r.left, screen.y - r.top)) continue;
            // The hit test's answer is final; windows further down are not tried after it.
            return core.input().HitTest(t, screen);
        }
    }
    return nullptr;
}

// Looks one level deep and takes the first child whose rectangle holds the point, hidden and
// disabled ones included. Returns the parent where no child lies, and null outside the parent.
HWND ChildWindowFromPoint(HWND parent, POINT client) {
    if (!Local(parent)) return nullptr;
    if (client.x < 0 || client.y < 0 || client.x >= Rec(parent)->width() || client.y >= Rec(parent)->height()) return nullptr;
    for (HWND c : Rec(parent)->children) {
        const RECT& r = Rec(c)->rect;
        if (client.x >= r.left && client.x < r.right && client.y >= r.top && client.y < r.bottom) return c;
    }
    return parent;
}

// ---- showing and state ----

BOOL ShowWindow(HWND hwnd, int cmd) { return Core().Show(hwnd, cmd) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND hwnd) {
    WindowCore& core = Core();
    if (!core.IsLive(hwnd)) return FALSE;
    // The taskbar counts as visible when its rectangle has any height.
    if (Rec(hwnd)->kind == WindowRecord::Kind::Taskbar) {
        RECT r = core.ScreenRect(hwnd);
        return r.bottom > r.top ? TRUE : FALSE;
    }
    if (Rec(hwnd)->kind == WindowRecord::Kind::Foreign) return TRUE;
    return core.IsShownDeep(hwnd) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) { return Local(hwnd) && Rec(hwnd)->iconic ? TRUE : FALSE; }
BOOL IsZoomed(HWND) { return FALSE; }

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    if (!Local(hwnd)) return FALSE;
    return Core().Enable(hwnd, enable != FALSE) ? TRUE : FALSE;
}

// Looks at the window's own style bit only; a control inside a disabled parent still answers TRUE.
BOOL IsWindowEnabled(HWND hwnd) { return Local(hwnd) && !(Rec(hwnd)->style & WS_DISABLED) ? TRUE : FALSE; }

// ---- placement ----

BOOL MoveWindow(HWND hwnd, int x, int y, int w, int h, BOOL repaint) {
    // SWP_NOZORDER makes the null "after" handle meaningless; without it, null would be HWND_TOP.
    return Core().SetPos(hwnd, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : static_cast<UINT>(SWP_NOREDRAW)))
               ? TRUE
               : FALSE;
}

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    return Core().SetPos(hwnd, after, x, y, cx, cy, flags) ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND hwnd, RECT* r) {
    WindowCore& core = Core();
    // Foreign windows are refused, while the taskbar is accepted because the core can give its
    // rectangle.
    if (!r || !core.IsLive(hwnd) || Rec(hwnd)->kind == WindowRecord::Kind::Foreign) return FALSE;
    *r = core.ScreenRect(hwnd);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* r) {
    if (!r || !Local(hwnd)) return FALSE;
    *r = MakeRect(0, 0, Rec(hwnd)->width(), Rec(hwnd)->height());
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* p) {
    if (!p || !Local(hwnd)) return FALSE;
    POINT o = Core().ClientOriginOnScreen(hwnd);
    p->x += o.x;
    p->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* p) {
    if (!p || !Local(hwnd)) return FALSE;
    POINT o = Core().ClientOriginOnScreen(hwnd);
    p->x -= o.x;
    p->y -= o.y;
    return TRUE;
}

// Shifts points by the difference of the two client origins. A handle that is not local leaves its
// origin at (0, 0), which stands for the screen. From origin (100, 50) to (30, 20) the shift is
// (70, 30), so (5, 5) becomes (75, 35).
int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count) {
    POINT a, b;
    if (Local(from)) a = Core().ClientOriginOnScreen(from);
    if (Local(to)) b = Core().ClientOriginOnScreen(to);
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; pts && i < count; ++i) {
        pts[i].x += dx;
        pts[i].y += dy;
    }
    // The shift is returned even without points; each half keeps only 16 bits, so read it as
    // signed shorts.
    return MAKELONG(dx, dy);
}

BOOL BringWindowToTop(HWND hwnd) {
    // SWP_NOACTIVATE is left out, so this asks for activation as well as for the top place.
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// ---- text ----

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
    if (!Local(hwnd)) return FALSE;
    // Sent as a message so that the window procedure can see or replace the text. Null becomes an
    // empty string, which spares procedures a null check.
    return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : L"")) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buf, int max) {
    WindowCore& core = Core();
    if (!buf || max <= 0) return 0;
    // Ends the string up front, so a dead handle leaves the caller with an empty text instead of
    // stale characters.
    buf[0] = 0;
    if (!core.IsLive(hwnd)) return 0;
    // Foreign windows and the taskbar are not sent messages here; the text stored in their record
    // is the answer.
    if (Rec(hwnd)->kind != WindowRecord::Kind::Local) return CopyOut(Rec(hwnd)->text, buf, max);
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(buf)));
}

int GetWindowTextLengthW(HWND hwnd) {
    WindowCore& core = Core();
    if (!core.IsLive(hwnd)) return 0;
    if (Rec(hwnd)->kind != WindowRecord::Kind::Local) return static_cast<int>(Rec(hwnd)->text.size());
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---- focus and activation ----

HWND SetFocus(HWND hwnd) { return Core().SetFocus(hwnd); }
HWND GetFocus() { return Core().focus(); }

HWND SetActiveWindow(HWND hwnd) {
    WindowCore& core = Core();
    // Read before Activate changes it, because the caller gets the previously active window.
    HWND old = core.active();
    if (!core.IsLocal(hwnd)) return nullptr;
    core.Activate(hwnd, WA_ACTIVE, true);
    return old;
}

HWND GetActiveWindow() { return Core().active(); }

BOOL SetForegroundWindow(HWND hwnd) {
    WindowCore& core = Core();
    if (!core.IsLive(hwnd)) return FALSE;
    // The window belongs to another program, so only the backend can bring it forward.
    if (Rec(hwnd)->kind == WindowRecord::Kind::Foreign) return core.backend().RestoreAndActivate(Rec(hwnd)->native) ? TRUE : FALSE;
    if (Rec(hwnd)->kind != WindowRecord::Kind::Local) return FALSE;
    HWND top = core.TopLevel(hwnd);
    // The native window is raised first, then the core records the activation; a top-level without
    // a native window skips the raise.
    if (Rec(top)->native) core.backend().Raise(Rec(top)->native);
    return core.Activate(top, WA_ACTIVE, true) ? TRUE : FALSE;
}

HWND GetForegroundWindow() { return Core().active(); }

// ---- regions and layering ----

int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw) {
    if (!Local(hwnd)) return 0;
    ktwin::Region* r = RegionFromHandle(rgn);
    // A null handle is passed on as "no region", but a handle to some other kind of object is
    // refused.
    if (rgn && !r) return 0;
    // From here on the window owns the region and the caller must not delete it. After the
    // refusals above it still belongs to the caller.
    Core().SetRegion(hwnd, std::unique_ptr<ktwin::Region>(r), redraw != FALSE);
    return 1;
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF, BYTE alpha, DWORD flags) {
    if (!Local(hwnd) || Rec(hwnd)->isChild() || !(Rec(hwnd)->exStyle & WS_EX_LAYERED)) return FALSE;
    // True when the picture last came from UpdateLayeredWindow. Such a window was not painting
    // itself, so the return to normal painting needs the full invalidation below.
    bool wasUlw = Rec(hwnd)->layeredContent;
    Rec(hwnd)->layeredContent = false;
    // Without LWA_ALPHA the window becomes fully opaque. The colour key argument is not used,
    // which is why GetLayeredWindowAttributes reports a key of 0.
    Core().SetLayered(hwnd, (flags & LWA_ALPHA) ? alpha : 255, false);
    if (wasUlw) Core().painter().Invalidate(hwnd, nullptr, true, true);
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags) {
    if (!Local(hwnd) || !(Rec(hwnd)->exStyle & WS_EX_LAYERED)) return FALSE;
    if (key) *key = 0;
    if (alpha) *alpha = Rec(hwnd)->alpha;
    if (flags) *flags = LWA_ALPHA;
    return TRUE;
}

BOOL UpdateLayeredWindow(HWND hwnd, HDC, const POINT* dstPt, const SIZE* size, HDC src, const POINT* srcPt, COLORREF,
                         const BLENDFUNCTION* blend, DWORD flags) {
    WindowCore& core = Core();
    if (!Local(hwnd) || Rec(hwnd)->isChild() || !(Rec(hwnd)->exStyle & WS_EX_LAYERED)) return FALSE;
    Rec(hwnd)->layeredContent = true;  // before any resize, so no WM_PAINT is asked for
    // A pending paint request is dropped, since the content now comes from the source surface.
    Rec(hwnd)->hasUpdate = false;
    if (dstPt || size) {
        UINT f = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
        // A missing position or size becomes a "leave it" flag, so the zeros passed in its place
        // have no effect.
        if (!dstPt) f |= SWP_NOMOVE;
        if (!size) f |= SWP_NOSIZE;
        core.SetPos(hwnd, nullptr, dstPt ? dstPt->x : 0, dstPt ? dstPt->y : 0, size ? size->cx : 0,
                    size ? size->cy : 0, f);
        // The handle is checked again because the window may have been destroyed during the move;
        // its record must not be read after that.
        if (!Local(hwnd)) return FALSE;
    }
    // Per-pixel alpha needs both the source format and ULW_ALPHA; otherwise only the constant
    // alpha applies.
    bool perPixel = blend && (blend->AlphaFormat & AC_SRC_ALPHA) && (flags & ULW_ALPHA);
    BYTE alpha = blend ? blend->SourceConstantAlpha : 255;
    core.SetLayered(hwnd, alpha, perPixel);
    if (src && src->surface()) {
        // The source point is relative to the context's origin, so the origin is added to get a
        // position on the surface.
        int sx = src->originX() + (srcPt ? srcPt->x : 0);
        int sy = src->originY() + (srcPt ? srcPt->y : 0);
        // Uses the window's size after the move above, not the size argument, which may be null.
        core.painter().Replace(hwnd, src->surface(), sx, sy, 0, 0, Rec(hwnd)->width(), Rec(hwnd)->height());
    } else {
        // Without a source, the existing content is shown again with the new alpha.
        core.painter().Present(hwnd, nullptr);
    }
    return TRUE;
}

// ---- finding windows ----

HWND FindWindowW(LPCWSTR cls, LPCWSTR title) {
    WindowCore& core = Core();
    core.AdoptUiThread();
    // The integer check guards wcscmp: a class given as a number is not a readable string.
    if (cls && !IS_INTRESOURCE(cls) && std::wcscmp(cls, L"Shell_TrayWnd") == 0) return core.TaskbarWindow();
    for (HWND t : core.TopLevels()) {
        if (cls && !IS_INTRESOURCE(cls) && (!Rec(t)->cls || Rec(t)->cls->name != cls)) continue;
        if (title && Rec(t)->text != title) continue;
        if (!cls && !title) return t;
        return t;
    }
    // The backend can search other programs' windows by title only, so a class alone ends here.
    if (!title) return nullptr;
    ktwin::NativeId id = core.backend().FindWindowByTitle(title);
    // A native window already known to the core is not wrapped a second time as a foreign one.
    if (!id || core.FromNative(id)) return nullptr;
    HWND f = core.ForeignWindow(id);
    // Stored because GetWindowTextW answers from the record for a foreign window.
    Rec(f)->text = title;
    return f;
}

// ---- screen ----

int GetSystemMetrics(int index) {
    WindowCore& core = Core();
    switch (index) {
    case SM_CXSCREEN: return core.backend().ScreenSize().cx;
    case SM_CYSCREEN: return core.backend().ScreenSize().cy;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    default: return 0;
    }
}

int GetTaskbarHeight() {
    WindowCore& core = Core();
    SIZE s = core.backend().ScreenSize();
    RECT wa = core.backend().WorkArea();
    // The strip between work area and screen bottom: 1080 - 1040 gives 40. A taskbar at the top or
    // side leaves the bottoms equal and gives 0.
    return std::max<int>(0, s.cy - wa.bottom);
}

BOOL GetWorkArea(RECT* r) {
    if (!r) return FALSE;
    *r = Core().backend().WorkArea();
    return TRUE;
}
