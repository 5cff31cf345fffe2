#pragma once
// Reading the screen as the user sees it, for screen copies (BitBlt from a
// display DC). Implemented by the window core over the active backend.

#include "WinTypes.h"

#include <cairo.h>

// A new ARGB32 image surface holding the screen pixels of `r` (screen
// coordinates), without the mouse cursor. The caller owns it
// (cairo_surface_destroy). Never null; pixels outside the screen are black.
cairo_surface_t* CaptureScreenRect(const RECT& r);
