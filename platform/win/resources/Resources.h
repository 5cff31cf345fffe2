#pragma once
// Icon and cursor resources by id. The layer carries none of its own: a
// program registers the pictures of its icons and cursors, drawn in code,
// at start-up before it creates the windows that use them, and loads them
// by id as LoadIconW and LoadCursorW do. Icons carry a 32 x 32 and a
// 16 x 16 picture. Registering and loading are thread-safe (one lock);
// window functions stay on the UI thread as everywhere in the layer.

#include "WinTypes.h"

#include "cairo/CairoPtr.h"

#include <functional>

// Integer resource ids where a name is expected (the layer is Unicode only).
inline LPCWSTR MAKEINTRESOURCE(int id) { return MAKEINTRESOURCEW(id); }

// Registered icon `name` (MAKEINTRESOURCEW(id)); `inst` is the program's
// instance (any non-null handle, e.g. GetModuleHandleW(NULL)). Every call
// for one id returns the same shared handle, drawn on the first call, which
// lives as long as the process. Null for a null instance, a string name or
// an id nobody registered.
HICON LoadIconW(HINSTANCE inst, LPCWSTR name);
// A new icon with its own copy of the pictures (references taken). Either
// may be null and is then scaled from the other; null when both are.
HICON CreateIconFromSurfaces(cairo_surface_t* big, cairo_surface_t* small);
// A new, unshared icon showing the same pictures; null for an invalid handle.
HICON CopyIcon(HICON icon);
// Frees an icon made by CreateIconFromSurfaces or CopyIcon. Shared icons
// (LoadIconW) stay valid, and stale or foreign handles are not touched: both
// give FALSE, as does null.
BOOL DestroyIcon(HICON icon);
// The picture of `icon` for `size` pixels: the 16 x 16 one for sizes up to
// 16, else the 32 x 32 one. Borrowed (valid while the icon lives); null for
// null, destroyed or unknown handles. This is also what DrawIcon draws.
cairo_surface_t* GetIconPicture(HICON icon, int size);

namespace ktwin {

// Draws an icon at size x size pixels (32 and 16 are asked for) into a new
// ARGB32 image surface, handed over to the registry; null when it cannot.
using IconPainter = std::function<CairoSurfacePtr(int size)>;

// A cursor picture: a new ARGB32 image surface, handed over with the
// picture, and its hot spot in pixels from the top left.
struct CursorPicture {
    CairoSurfacePtr image;
    int hotX = 0;
    int hotY = 0;
};
using CursorPainter = std::function<CursorPicture()>;

// Adds icon or cursor `id` (1..0xFFFF; icons and cursors are apart, as
// resource types are) to the program's resources. An id is registered once:
// FALSE for a second registration, an id out of range or an empty painter.
// Painters are kept for the process and run without the lock held, on the
// thread that loads the resource.
bool RegisterIconResource(int id, IconPainter paint);
bool RegisterCursorResource(int id, CursorPainter paint);

// Registered cursor `name`, as a new cursor that DestroyCursor frees; null
// for a string name or an id nobody registered. LoadCursorW's
// non-null-instance case.
HCURSOR LoadResourceCursor(LPCWSTR name);

}  // namespace ktwin
