#pragma once
// Copies of the screen as the user sees it: the root window's pixels (all
// windows, composited if a compositor runs, without the pointer) through
// MIT-SHM when possible. Keeps a small image of the last size asked for,
// since callers often read the same small rectangle repeatedly (a live
// magnifier); large images go back to the pool after each read, for the
// window that will show them.

#include "WinTypes.h"
#include "x11/ShmImage.h"
#include "x11/X11ImagePool.h"

#include "x11/X11Includes.h"
#include "cairo/CairoPtr.h"

#include <cstdint>
#include <memory>

namespace ktwin {

class X11ScreenReader {
public:
    X11ScreenReader(Display* display, X11ImagePool& pool) : m_display(display), m_pool(pool) {}
    ~X11ScreenReader();
    X11ScreenReader(const X11ScreenReader&) = delete;
    X11ScreenReader& operator=(const X11ScreenReader&) = delete;

    // A new ARGB32 surface of `r`; parts outside the root window are opaque
    // black. Never null (an error surface is still a surface).
    CairoSurfacePtr Capture(const RECT& r);
    // The same pixels written into `argb`: rows of `stride` bytes, `r`'s
    // size, the caller's memory.
    void CaptureInto(const RECT& r, uint8_t* argb, int stride);

private:
    void Release();

    Display* m_display;
    X11ImagePool& m_pool;
    std::unique_ptr<ShmImage> m_image;
};

}  // namespace ktwin
