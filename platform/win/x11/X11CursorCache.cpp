/*
 * Turns a cursor request into an X cursor, building each at first use and reusing it afterwards.
 * Requests with a picture go to Custom, the rest to Standard, and Custom falls back to the
 * standard arrow whenever it cannot use the picture. Standard shapes collect in a map, while just
 * one custom cursor is held, together with the pixels, size and hotspot that decide whether the
 * next request can reuse it.
 */
#include "x11/X11CursorCache.h"

#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>

#include <cairo.h>
#include <algorithm>
#include <cstring>

namespace ktwin {

Cursor X11CursorCache::Get(const CursorSpec& spec) {
    if (spec.shape == CursorShape::Custom) {
        if (spec.image) return Custom(spec);
        return Standard(CursorShape::Arrow);
    }
    return Standard(spec.shape);
}

Cursor X11CursorCache::Standard(CursorShape shape) {
    auto it = m_standard.find(shape);
    if (it != m_standard.end()) return it->second.get();

    Cursor c = None;
    if (shape == kCursorShapeNone) {
        // A 1x1 pixmap cursor with an empty mask shows nothing.
        XPixmapHandle blank(m_display, XCreatePixmap(m_display, DefaultRootWindow(m_display), 1, 1, 1));
        XColor black = {};
        c = XCreatePixmapCursor(m_display, blank.get(), blank.get(), &black, &black, 0, 0);
    } else {
        struct Names {
            const char* theme;
            unsigned font;
        };
        // Shapes without a case below, Arrow among them, keep this default.
        Names n = {"left_ptr", XC_left_ptr};
        switch (shape) {
        case CursorShape::IBeam: n = {"xterm", XC_xterm}; break;
        case CursorShape::Wait: n = {"watch", XC_watch}; break;
        case CursorShape::SizeWE: n = {"sb_h_double_arrow", XC_sb_h_double_arrow}; break;
        case CursorShape::SizeNS: n = {"sb_v_double_arrow", XC_sb_v_double_arrow}; break;
        case CursorShape::Cross: n = {"crosshair", XC_crosshair}; break;
        case CursorShape::Hand: n = {"hand2", XC_hand2}; break;
        case CursorShape::No: n = {"X_cursor", XC_X_cursor}; break;
        default: break;
        }
        c = XcursorLibraryLoadCursor(m_display, n.theme);
        if (c == None) c = XCreateFontCursor(m_display, n.font);
    }
    m_standard.emplace(shape, XCursorHandle(m_display, c));
    return c;
}

Cursor X11CursorCache::Custom(const CursorSpec& spec) {
    cairo_surface_t* img = spec.image;
    // Finishes pending cairo drawing, so the bytes read below are current.
    cairo_surface_flush(img);
    int w = cairo_image_surface_get_width(img);
    int h = cairo_image_surface_get_height(img);
    int stride = cairo_image_surface_get_stride(img);
    const unsigned char* data = cairo_image_surface_get_data(img);
    if (w <= 0 || h <= 0 || !data || cairo_image_surface_get_format(img) != CAIRO_FORMAT_ARGB32)
        return Standard(CursorShape::Arrow);

    // Rows are copied one by one because the stride may exceed w * 4; without the padding, the
    // comparison sees pixels alone and the block fits XcursorImage.
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y) * static_cast<size_t>(w)], data + y * stride,
                    static_cast<size_t>(w) * 4);
    // Size is compared as well as pixels, since a 2x8 and a 4x4 picture can hold the same 16
    // values.
    if (m_custom && w == m_customW && h == m_customH && spec.hotX == m_customHotX && spec.hotY == m_customHotY &&
        pixels == m_customPixels)
        return m_custom.get();

    XcursorImage* xi = XcursorImageCreate(w, h);
    if (!xi) return Standard(CursorShape::Arrow);
    // Both are premultiplied ARGB in native byte order.
    std::memcpy(xi->pixels, pixels.data(), pixels.size() * 4);
    // X rejects a hotspot outside the image; at width 32, a hotX of 40 becomes 31 and -3 becomes
    // 0.
    xi->xhot = static_cast<XcursorDim>(std::min(std::max(spec.hotX, 0), w - 1));
    xi->yhot = static_cast<XcursorDim>(std::min(std::max(spec.hotY, 0), h - 1));
    Cursor c = XcursorImageLoadCursor(m_display, xi);
    XcursorImageDestroy(xi);
    if (c == None) return Standard(CursorShape::Arrow);
    // The previous custom cursor may still be shown; freeing it is allowed,
    // the server keeps it until nothing uses it.
    m_custom = XCursorHandle(m_display, c);
    m_customPixels = std::move(pixels);
    m_customW = w;
    m_customH = h;
    // Kept as requested, not clamped, because the reuse test compares against the raw spec.
    m_customHotX = spec.hotX;
    m_customHotY = spec.hotY;
    return c;
}

}  // namespace ktwin
