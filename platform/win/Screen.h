#pragma once
// Reading the screen as the user sees it, for screen copies (BitBlt from a
// display DC). Implemented by the window core over the active backend.

#include "WinTypes.h"

#include "cairo/CairoPtr.h"

#include <cstdint>

// A new ARGB32 image surface holding the screen pixels of `r` (screen
// coordinates), without the mouse cursor. Never null; pixels outside the
// screen are black.
CairoSurfacePtr CaptureScreenRect(const RECT& r);
// The same pixels written into `argb` (ARGB32 rows of `stride` bytes, `r`'s
// size, the caller's memory): a full-screen copy into a bitmap goes there
// straight, without a second screen-sized buffer.
void CaptureScreenRectInto(const RECT& r, uint8_t* argb, int stride);

// Another reader of the screen, used before the backend's: a desktop whose
// X server shows only its own clients' pixels (Wayland) is read through the
// desktop's own means, which the layers above supply. The reader fills the
// rectangle `r` into `argb` (ARGB32 rows of `stride` bytes, already opaque
// black) and returns false to leave the read to the backend. Called on the
// thread that reads the screen; null removes it.
using ScreenReadProvider = bool (*)(const RECT& r, uint8_t* argb, int stride);
void SetScreenReadProvider(ScreenReadProvider provider);
