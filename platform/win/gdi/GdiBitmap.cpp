#include "gdi/GdiBitmap.h"

#include <algorithm>

GdiBitmap::GdiBitmap(int w, int h)
    : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(w, 1), std::max(h, 1))) {}

GdiBitmap::GdiBitmap(cairo_surface_t* surface) : m_surface(cairo_surface_reference(surface)) {}

GdiBitmap::~GdiBitmap() { cairo_surface_destroy(m_surface); }

int GdiBitmap::width() const { return cairo_image_surface_get_width(m_surface); }

int GdiBitmap::height() const { return cairo_image_surface_get_height(m_surface); }
