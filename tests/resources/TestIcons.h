#pragma once
// Pictures the resources tests register as a program registers its own.

#include <cairo.h>

#include <cstdint>

namespace restest {

// An anti-aliased disc of `rgb` (0xRRGGBB) filling most of a size x size
// square, on transparent corners; a new surface the caller owns.
inline cairo_surface_t* Disc(int size, uint32_t rgb) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
    cairo_arc(cr, size / 2.0, size / 2.0, size * 0.45, 0, 6.283185307179586);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
}

constexpr uint32_t kRed = 0xE02010, kBlue = 0x1030E0, kGreen = 0x20C040;

}  // namespace restest
