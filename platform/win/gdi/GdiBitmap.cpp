#include "gdi/GdiBitmap.h"

#include <algorithm>

GdiBitmap::GdiBitmap(int w, int h)
    : m_surface(MakeImageSurface(CAIRO_FORMAT_ARGB32, std::max(w, 1), std::max(h, 1))) {}

GdiBitmap::GdiBitmap(cairo_surface_t* surface) : m_surface(ShareSurface(surface)) {}

int GdiBitmap::width() const { return cairo_image_surface_get_width(m_surface.get()); }

int GdiBitmap::height() const { return cairo_image_surface_get_height(m_surface.get()); }
