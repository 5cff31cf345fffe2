/*
 * Win32-style mouse, cursor and key calls are passed on to the input object and the backend that
 * the WindowCore singleton holds. The only state kept here is a static table of standard cursors.
 * LoadCursorW hands out pointers into that table or asks the resource code, while
 * CreateCursorFromSurface allocates a new object. The shared flag tells the two kinds apart, so
 * DestroyCursor never deletes a table entry.
 */
#include "Input.h"

#include "core/CursorObject.h"
#include "core/WindowCore.h"
#include "resources/Resources.h"

#include <cwchar>

using ktwin::CursorShape;
using ktwin::WindowCore;

namespace {

// There is one static slot per shape, indexed by the enum value, so a shape gives the same pointer
// at each call. The array must stay larger than the highest value passed in.
HCURSOR Standard(CursorShape shape) {
    static CursorObject cursors[10];
    CursorObject& c = cursors[static_cast<int>(shape)];
    c.shape = shape;
    c.shared = true;
    return &c;
}

}  // namespace

HWND SetCapture(HWND hwnd) { return WindowCore::Get().input().SetCapture(hwnd); }

BOOL ReleaseCapture() {
    WindowCore::Get().input().ReleaseCapture();
    return TRUE;
}

HWND GetCapture() { return WindowCore::Get().input().capture(); }

BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme) {
    if (!tme || !(tme->dwFlags & TME_LEAVE)) return FALSE;
    return WindowCore::Get().input().TrackLeave(tme->hwndTrack, (tme->dwFlags & TME_CANCEL) != 0) ? TRUE : FALSE;
}

HCURSOR LoadCursorW(HINSTANCE inst, LPCWSTR name) {
    if (inst) return ktwin::LoadResourceCursor(name);
    // A real string pointer cannot name a standard cursor; only integer ids reach the switch.
    if (!IS_INTRESOURCE(name)) return nullptr;
    switch (reinterpret_cast<uintptr_t>(name)) {
    case 32512: return Standard(CursorShape::Arrow);
    case 32513: return Standard(CursorShape::IBeam);
    case 32514: return Standard(CursorShape::Wait);
    case 32515: return Standard(CursorShape::Cross);
    case 32644: return Standard(CursorShape::SizeWE);
    case 32645: return Standard(CursorShape::SizeNS);
    case 32648: return Standard(CursorShape::No);
    case 32649: return Standard(CursorShape::Hand);
    default: return nullptr;
    }
}

HCURSOR CreateCursorFromSurface(cairo_surface_t* image, int hotX, int hotY) {
    if (!image) return nullptr;
    auto* c = new CursorObject();  // the caller's, freed by DestroyCursor
    c->shape = CursorShape::Custom;
    c->image = ShareSurface(image);
    c->hotX = hotX;
    c->hotY = hotY;
    return c;
}

BOOL DestroyCursor(HCURSOR cursor) {
    if (!cursor || cursor->shared) return FALSE;
    auto& input = WindowCore::Get().input();
    // The arrow replaces the cursor while the object still exists; deleting first would leave the
    // input object with a dangling pointer.
    if (input.cursor() == cursor) input.SetCursor(Standard(CursorShape::Arrow));
    delete cursor;
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) { return WindowCore::Get().input().SetCursor(cursor); }
HCURSOR GetCursor() { return WindowCore::Get().input().cursor(); }

BOOL GetCursorPos(POINT* p) {
    if (!p) return FALSE;
    *p = WindowCore::Get().backend().PointerPosition();
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    WindowCore::Get().backend().WarpPointer(x, y);
    return TRUE;
}

BOOL ClipCursor(const RECT* r) {
    WindowCore::Get().input().ClipCursor(r);
    return TRUE;
}

BOOL GetClipCursor(RECT* r) {
    if (!r) return FALSE;
    // With no clip set, the limit is the whole screen: 1920 by 1080 gives (0, 0, 1920, 1080).
    if (!WindowCore::Get().input().GetClip(r)) {
        SIZE s = WindowCore::Get().backend().ScreenSize();
        *r = RECT();
        r->right = s.cx;
        r->bottom = s.cy;
    }
    return TRUE;
}

short GetKeyState(int vk) { return WindowCore::Get().input().KeyState(vk); }
short GetAsyncKeyState(int vk) { return WindowCore::Get().input().KeyState(vk); }
UINT GetDoubleClickTime() { return 500; }
