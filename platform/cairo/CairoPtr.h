#pragma once
// Owners for cairo objects, one per kind, the destroy function in the type.
// Each owner holds one reference: wrap an object as its create function
// returns it, or a borrowed one through cairo_*_reference. Header-only; a
// library that includes it already links cairo.

#include <cairo.h>

#include <memory>

struct CairoDestroyer {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
struct CairoSurfaceDestroyer {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoPatternDestroyer {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
struct CairoPathDestroyer {
    void operator()(cairo_path_t* p) const { cairo_path_destroy(p); }
};
struct CairoFontOptionsDestroyer {
    void operator()(cairo_font_options_t* o) const { cairo_font_options_destroy(o); }
};

using CairoPtr = std::unique_ptr<cairo_t, CairoDestroyer>;
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDestroyer>;
using CairoPatternPtr = std::unique_ptr<cairo_pattern_t, CairoPatternDestroyer>;
using CairoPathPtr = std::unique_ptr<cairo_path_t, CairoPathDestroyer>;
using CairoFontOptionsPtr = std::unique_ptr<cairo_font_options_t, CairoFontOptionsDestroyer>;

// A new drawing context on `surface` (which it references while it lives).
inline CairoPtr MakeCairo(cairo_surface_t* surface) { return CairoPtr(cairo_create(surface)); }

// A new ARGB32 or A8 image surface. Sizes cairo cannot make give an error
// surface, which is still owned and destroyed like any other.
inline CairoSurfacePtr MakeImageSurface(cairo_format_t format, int w, int h) {
    return CairoSurfacePtr(cairo_image_surface_create(format, w, h));
}

// A second reference to a surface someone else owns.
inline CairoSurfacePtr ShareSurface(cairo_surface_t* s) {
    return CairoSurfacePtr(s ? cairo_surface_reference(s) : nullptr);
}
