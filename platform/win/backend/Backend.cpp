/*
 * Fallback screen capture for backends without their own: takes a temporary image and copies its
 * pixels into the caller's buffer.
 */
#include "backend/Backend.h"

#include <algorithm>
#include <cstring>

namespace ktwin {

void Backend::CaptureScreenInto(const RECT& screen, uint8_t* argb, int stride) {
    CairoSurfacePtr owner = CaptureScreen(screen);
    cairo_surface_t* shot = owner.get();
    cairo_surface_flush(shot);
    const unsigned char* src = cairo_image_surface_get_data(shot);
    const int w = std::max(0, static_cast<int>(screen.right - screen.left));
    const int h = std::max(0, static_cast<int>(screen.bottom - screen.top));
    // If this fails, `argb` keeps its old contents and the caller gets no signal.
    if (src && cairo_image_surface_get_width(shot) == w && cairo_image_surface_get_height(shot) == h) {
        const int srcStride = cairo_image_surface_get_stride(shot);
        // The strides may differ, so each row is copied separately; width 100 copies 400 bytes,
        // leaving row padding untouched.
        for (int y = 0; y < h; ++y) std::memcpy(argb + y * stride, src + y * srcStride, static_cast<size_t>(w) * 4);
    }
}

}  // namespace ktwin
