#pragma once
// Copies of the screen as the user sees it: the root window's pixels (all
// windows, composited if a compositor runs, without the pointer) through
// MIT-SHM when possible. Keeps one image of the last size asked for, since
// callers often read the same rectangle repeatedly (a live magnifier).

#include "WinTypes.h"
#include "x11/ShmImage.h"

#include "x11/X11Includes.h"
#include "cairo/CairoPtr.h"

#include <memory>

namespace ktwin {

class X11ScreenReader {
public:
    X11ScreenReader(Display* display, bool useShm) : m_display(display), m_useShm(useShm) {}

    // A new ARGB32 surface of `r`; parts outside the root window are opaque
    // black. Never null (an error surface is still a surface).
    CairoSurfacePtr Capture(const RECT& r);

private:
    Display* m_display;
    bool m_useShm;
    std::unique_ptr<ShmImage> m_image;
};

}  // namespace ktwin
