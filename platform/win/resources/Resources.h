#pragma once
// The program's resources, built in code: icons 128 (program, idle), 130
// (paused), 131 and 132 (the two blink frames of a running recording) and
// the cross-hair cursor 134 (LoadCursorW with a non-null instance, see
// Input.h). Icons carry a 32 x 32 and a 16 x 16 picture. UI thread only,
// except that handles may be looked up from any thread.

#include "WinTypes.h"

#include <cairo.h>

// Integer resource ids where a name is expected (the layer is Unicode only).
inline LPCWSTR MAKEINTRESOURCE(int id) { return MAKEINTRESOURCEW(id); }

// Icon `name` (MAKEINTRESOURCEW(id)) of the program's resources; `inst` is
// the program's instance (any non-null handle, e.g. GetModuleHandleW(NULL)).
// Every call for one id returns the same shared handle, which lives as long
// as the process. Null for a null instance, a string name or an unknown id.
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

// Cursor `name` of the program's resources (the cross-hair 134), as a new
// cursor that DestroyCursor frees; null for other names. LoadCursorW's
// non-null-instance case.
HCURSOR LoadResourceCursor(LPCWSTR name);

}  // namespace ktwin
