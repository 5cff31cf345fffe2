/*
 * Win32-style painting calls check the window and hand the work to WindowCore's painter, which
 * holds the update state and the device contexts. Regions are accepted but reduced to their
 * bounding box first, so invalidation and clipping work on rectangles throughout. A window that is
 * not local is refused in the functions that check for it.
 */
#include "Paint.h"

#include "Region.h"
#include "core/WindowCore.h"

using ktwin::Rec;
using ktwin::WindowCore;

BOOL InvalidateRect(HWND hwnd, const RECT* r, BOOL erase) {
    WindowCore& core = WindowCore::Get();
    // A null window means every top-level window, each invalidated in full; the rectangle is
    // ignored.
    if (!hwnd) {
        for (HWND t : core.TopLevels()) core.painter().Invalidate(t, nullptr, erase != FALSE);
        return TRUE;
    }
    if (!core.IsLocal(hwnd)) return FALSE;
    core.painter().Invalidate(hwnd, r, erase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* r) {
    if (!WindowCore::Get().IsLocal(hwnd)) return FALSE;
    WindowCore::Get().painter().Validate(hwnd, r);
    return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
    ktwin::Region* r = RegionFromHandle(rgn);
    if (!r) return InvalidateRect(hwnd, nullptr, erase);
    // The box may cover more than the region: an L shape also repaints its empty corner. A handle
    // that is no region invalidates the whole window instead.
    RECT b = r->bounds();
    return InvalidateRect(hwnd, &b, erase);
}

BOOL UpdateWindow(HWND hwnd) {
    if (!WindowCore::Get().IsLocal(hwnd)) return FALSE;
    WindowCore::Get().painter().UpdateNow(hwnd);
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* r, HRGN rgn, UINT flags) {
    WindowCore& core = WindowCore::Get();
    if (!core.IsLocal(hwnd)) return FALSE;
    RECT box;
    // An explicit rectangle wins over the region. If neither is usable, r stays null and is passed
    // on as such.
    if (!r && rgn) {
        if (ktwin::Region* rg = RegionFromHandle(rgn)) {
            box = rg->bounds();
            r = &box;
        }
    }
    // The order matters when flags are combined: validation comes after invalidation, and the
    // immediate update runs last so that it sees the result of both.
    if (flags & RDW_INVALIDATE) core.painter().Invalidate(hwnd, r, (flags & RDW_ERASE) != 0, (flags & RDW_FRAME) != 0);
    if (flags & RDW_VALIDATE) core.painter().Validate(hwnd, r);
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) core.painter().UpdateNow(hwnd);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* r, BOOL) {
    if (!WindowCore::Get().IsLocal(hwnd)) return FALSE;
    // The rectangle is optional; a caller may pass null just to learn whether an update is
    // pending.
    if (r) *r = Rec(hwnd)->hasUpdate ? Rec(hwnd)->update : RECT();
    return Rec(hwnd)->hasUpdate ? TRUE : FALSE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) { return WindowCore::Get().painter().BeginPaint(hwnd, ps); }

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    WindowCore::Get().painter().EndPaint(hwnd, ps);
    return TRUE;
}

HDC GetDC(HWND hwnd) {
    WindowCore& core = WindowCore::Get();
    if (hwnd && !core.IsLocal(hwnd)) return nullptr;
    return core.painter().GetDC(hwnd);
}

HDC GetWindowDC(HWND hwnd) { return GetDC(hwnd); }

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD) {
    WindowCore& core = WindowCore::Get();
    if (hwnd && !core.IsLocal(hwnd)) return nullptr;
    ktwin::Region* r = RegionFromHandle(clip);
    // The screen's DC is never clipped here, even if a region is given.
    if (!r || !hwnd) return core.painter().GetDC(hwnd);
    RECT b = r->bounds();
    return core.painter().GetDC(hwnd, &b);
}

int ReleaseDC(HWND, HDC dc) { return WindowCore::Get().painter().ReleaseDC(dc) ? 1 : 0; }
