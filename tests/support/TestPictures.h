#pragma once
// Small pictures the tests draw and read back, held in cairo owners: a
// solid picture, a disc, a filled rectangle, one pixel of an image surface
// and how many pixels two pictures differ in. Header-only; the tests that
// use it link cairo through the window layer.

#include "cairo/CairoPtr.h"

#include <cstddef>
#include <cstdint>

namespace testsupport {

// The source colour of `cr` from 0xRRGGBB, opaque.
inline void SetSourceRgb(cairo_t* cr, uint32_t rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// An ARGB32 picture of w x h filled with an opaque 0xRRGGBB.
inline CairoSurfacePtr SolidPicture(int w, int h, uint32_t rgb) {
    CairoSurfacePtr s = MakeImageSurface(CAIRO_FORMAT_ARGB32, w, h);
    CairoPtr cr = MakeCairo(s.get());
    SetSourceRgb(cr.get(), rgb);
    cairo_paint(cr.get());
    cr.reset();
    cairo_surface_flush(s.get());
    return s;
}

// An opaque rectangle of 0xRRGGBB painted into `s`.
inline void FillRect(cairo_surface_t* s, int x, int y, int w, int h, uint32_t rgb) {
    CairoPtr cr = MakeCairo(s);
    SetSourceRgb(cr.get(), rgb);
    cairo_rectangle(cr.get(), x, y, w, h);
    cairo_fill(cr.get());
    cr.reset();
    cairo_surface_flush(s);
}

// An anti-aliased disc of 0xRRGGBB filling most of a size x size square,
// on transparent corners.
inline CairoSurfacePtr Disc(int size, uint32_t rgb) {
    CairoSurfacePtr s = MakeImageSurface(CAIRO_FORMAT_ARGB32, size, size);
    CairoPtr cr = MakeCairo(s.get());
    SetSourceRgb(cr.get(), rgb);
    cairo_arc(cr.get(), size / 2.0, size / 2.0, size * 0.45, 0, 6.283185307179586);
    cairo_fill(cr.get());
    cr.reset();
    cairo_surface_flush(s.get());
    return s;
}

// Premultiplied 0xAARRGGBB of pixel (x, y) of an ARGB32 image surface.
inline uint32_t PixelOf(cairo_surface_t* s, int x, int y) {
    cairo_surface_flush(s);
    const unsigned char* row = cairo_image_surface_get_data(s) + static_cast<size_t>(y) * cairo_image_surface_get_stride(s);
    return reinterpret_cast<const uint32_t*>(row)[x];
}

// How many pixels of two pictures of `a`'s size differ.
inline int DifferingPixels(cairo_surface_t* a, cairo_surface_t* b) {
    int n = 0;
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (PixelOf(a, x, y) != PixelOf(b, x, y)) ++n;
    return n;
}

}  // namespace testsupport
