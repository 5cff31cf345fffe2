/*
 * Backs a bitmap with a cairo image surface, newly made or shared, and reads its size from that
 * surface.
 */
#include "gdi/GdiBitmap.h"

#include "gdi/PictureMemory.h"

#include <algorithm>

GdiBitmap::GdiBitmap(int w, int h)
    : m_surface(NewPictureSurface(w, h)) {}

GdiBitmap::GdiBitmap(cairo_surface_t* surface) : m_surface(ShareSurface(surface)) {}

int GdiBitmap::width() const { return cairo_image_surface_get_width(m_surface.get()); }

int GdiBitmap::height() const { return cairo_image_surface_get_height(m_surface.get()); }
