#pragma once
// A GDI bitmap (HBITMAP): a premultiplied ARGB32 cairo image surface. Memory
// DCs draw into the bitmap selected into them.

#include "gdi/GdiObject.h"

#include "cairo/CairoPtr.h"

class GdiBitmap : public GdiObject {
public:
    // A new w x h bitmap, all pixels 0 (black, alpha 0). Sizes below 1 are
    // made 1.
    GdiBitmap(int w, int h);
    // Takes a reference to an existing ARGB32 image surface.
    explicit GdiBitmap(cairo_surface_t* surface);
    GdiBitmap(const GdiBitmap&) = delete;
    GdiBitmap& operator=(const GdiBitmap&) = delete;

    cairo_surface_t* surface() const { return m_surface.get(); }
    int width() const;
    int height() const;

private:
    CairoSurfacePtr m_surface;  // one reference
};
