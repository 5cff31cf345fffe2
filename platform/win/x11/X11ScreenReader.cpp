/*
 * Reads a rectangle of the root window into ARGB pixels. Capture makes a surface and has
 * CaptureInto fill it; CaptureInto clips the rectangle to the screen, reads the visible part
 * through an image of just that size and converts it into its place in the caller's rows. The
 * image comes from the pool and goes back through Release when the size changes, after a large
 * read and at destruction.
 */
#include "x11/X11ScreenReader.h"

#include <algorithm>

namespace ktwin {

namespace {
// Reads up to this many pixels keep their image between calls.
constexpr long kKeepPixels = 256 * 256;
}  // namespace

X11ScreenReader::~X11ScreenReader() { Release(); }

void X11ScreenReader::Release() {
    const int screen = DefaultScreen(m_display);
    m_pool.Give(std::move(m_image), DefaultVisual(m_display, screen), DefaultDepth(m_display, screen));
}

CairoSurfacePtr X11ScreenReader::Capture(const RECT& r) {
    int w = std::max(0, static_cast<int>(r.right - r.left));
    int h = std::max(0, static_cast<int>(r.bottom - r.top));
    CairoSurfacePtr out = MakeImageSurface(CAIRO_FORMAT_ARGB32, w, h);
    if (w == 0 || h == 0 || cairo_surface_status(out.get()) != CAIRO_STATUS_SUCCESS) return out;
    CaptureInto(r, cairo_image_surface_get_data(out.get()), cairo_image_surface_get_stride(out.get()));
    // The pixels were written directly into cairo's memory, so cairo has to be told before the
    // surface is used.
    cairo_surface_mark_dirty(out.get());
    return out;
}

void X11ScreenReader::CaptureInto(const RECT& r, uint8_t* dst, int dstStride) {
    int w = std::max(0, static_cast<int>(r.right - r.left));
    int h = std::max(0, static_cast<int>(r.bottom - r.top));
    if (w == 0 || h == 0) return;
    int screen = DefaultScreen(m_display);
    Window root = RootWindow(m_display, screen);
    int sx = std::max<int>(r.left, 0), sy = std::max<int>(r.top, 0);
    int ex = std::min<int>(r.right, DisplayWidth(m_display, screen));
    int ey = std::min<int>(r.bottom, DisplayHeight(m_display, screen));
    // Parts off the screen (or all of it, when the read fails) are black.
    auto fillBlack = [&] {
        for (int y = 0; y < h; ++y) std::fill_n(reinterpret_cast<uint32_t*>(dst + y * dstStride), w, 0xFF000000u);
    };
    // With the whole rectangle on the screen, the black fill waits until a read fails, since a
    // good read overwrites every pixel.
    const bool whole = sx == r.left && sy == r.top && ex == r.right && ey == r.bottom;
    if (!whole) fillBlack();
    if (ex <= sx || ey <= sy) return;
    int cw = ex - sx, ch = ey - sy;
    if (!m_image || m_image->width() != cw || m_image->height() != ch) {
        Release();
        m_image = m_pool.Take(DefaultVisual(m_display, screen), DefaultDepth(m_display, screen), cw, ch);
    }
    // With r.left = -10, sx is 0 and the pixels start 10 * 4 = 40 bytes into each row.
    if (m_image->valid() && m_image->Get(root, sx, sy))
        m_image->ToArgb(dst + (sy - r.top) * dstStride + (sx - r.left) * 4, dstStride);
    else if (whole)
        fillBlack();
    if (static_cast<long>(cw) * ch > kKeepPixels) Release();
}

}  // namespace ktwin
