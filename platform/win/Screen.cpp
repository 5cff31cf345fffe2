/*
 * Reads a rectangle of screen pixels, either into the caller's memory or into a new cairo surface.
 * Both readers first try the provider held in a shared atomic pointer, on a buffer they have
 * blackened. When none is set, or it returns false, they ask the window core's backend.
 */
#include "Screen.h"

#include "core/WindowCore.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<ScreenReadProvider> g_provider{nullptr};
}

void SetScreenReadProvider(ScreenReadProvider provider) { g_provider = provider; }

void CaptureScreenRectInto(const RECT& r, uint8_t* argb, int stride) {
    // One load serves both the test and the call, so another thread clearing the provider in
    // between cannot leave a null pointer here.
    if (ScreenReadProvider provider = g_provider.load()) {
        const int w = std::max(0, static_cast<int>(r.right - r.left));
        const int h = std::max(0, static_cast<int>(r.bottom - r.top));
        for (int y = 0; y < h; ++y) std::fill_n(reinterpret_cast<uint32_t*>(argb + y * stride), w, 0xFF000000u);
        if (provider(r, argb, stride)) return;
    }
    ktwin::WindowCore::Get().backend().CaptureScreenInto(r, argb, stride);
}

CairoSurfacePtr CaptureScreenRect(const RECT& r) {
    if (ScreenReadProvider provider = g_provider.load()) {
        const int w = std::max(0, static_cast<int>(r.right - r.left));
        const int h = std::max(0, static_cast<int>(r.bottom - r.top));
        CairoSurfacePtr out = MakeImageSurface(CAIRO_FORMAT_ARGB32, w, h);
        if (cairo_surface_status(out.get()) == CAIRO_STATUS_SUCCESS && w > 0 && h > 0) {
            cairo_surface_flush(out.get());
            unsigned char* data = cairo_image_surface_get_data(out.get());
            const int stride = cairo_image_surface_get_stride(out.get());
            for (int y = 0; y < h; ++y) std::fill_n(reinterpret_cast<uint32_t*>(data + y * stride), w, 0xFF000000u);
            if (provider(r, data, stride)) {
                // Cairo must be told that its pixels were written directly, the counterpart of the
                // flush above.
                cairo_surface_mark_dirty(out.get());
                return out;
            }
        }
    }
    return ktwin::WindowCore::Get().backend().CaptureScreen(r);
}
