#pragma once
// Xlib defines macros named like ordinary words (None, Bool, Status, ...),
// and `None` clashes with CursorShape::None. Every file of the backend
// includes the layer's own headers first and the X headers through here,
// and names that enumerator as kCursorShapeNone.

#include "backend/Backend.h"

namespace ktwin {
inline constexpr CursorShape kCursorShapeNone = CursorShape::None;
}  // namespace ktwin

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

// X.h names a XQueryBestSize class CursorShape; the layer's enum wins.
#undef CursorShape
