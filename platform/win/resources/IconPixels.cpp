/*
 * Turns a cairo image surface into straight-alpha pixels by undoing cairo's premultiplication; a
 * surface it cannot read gives an empty result.
 */
#include "resources/IconPixels.h"

namespace ktwin {

IconPixels IconPixels::FromSurface(cairo_surface_t* picture) {
    IconPixels out;
    if (!picture || cairo_surface_get_type(picture) != CAIRO_SURFACE_TYPE_IMAGE) return out;
    cairo_format_t format = cairo_image_surface_get_format(picture);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return out;
    // Pending drawing must reach the memory before it is read directly.
    cairo_surface_flush(picture);
    const int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    const unsigned char* data = cairo_image_surface_get_data(picture);
    if (w <= 0 || h <= 0 || !data) return out;
    out.width = w;
    out.height = h;
    out.pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            // RGB24 leaves the top byte undefined, so it counts as opaque.
            uint32_t a = format == CAIRO_FORMAT_RGB24 ? 0xFF : p >> 24;
            uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (a == 0) {
                r = g = b = 0;
            } else if (a < 0xFF) {
                // Adding a / 2 rounds to nearest: a = 128 and r = 64 give (16320 + 64) / 128 =
                // 128.
                r = (r * 255 + a / 2) / a;
                g = (g * 255 + a / 2) / a;
                b = (b * 255 + a / 2) / a;
                // A colour above its alpha would exceed 255 and spill into the neighbouring
                // channel.
                if (r > 255) r = 255;
                if (g > 255) g = 255;
                if (b > 255) b = 255;
            }
            out.pixels[static_cast<size_t>(y) * w + x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    return out;
}

}  // namespace ktwin
