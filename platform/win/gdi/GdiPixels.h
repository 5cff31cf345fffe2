#pragma once
// Pixel helpers shared by the GDI implementation files (internal).

#include "WinTypes.h"
#include "gdi/DeviceContext.h"

#include <cairo.h>
#include <cstddef>
#include <cstdint>

namespace gdipx {

// COLORREF (0x00BBGGRR) to an opaque cairo ARGB32 pixel (0xAARRGGBB).
inline uint32_t ToPixel(COLORREF c) {
    return 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}
// The colour bytes of a pixel as a COLORREF (alpha ignored).
inline COLORREF FromPixel(uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

inline void SetSourceColor(cairo_t* cr, COLORREF c) {
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Binary mix of pen and destination colour bytes (R2_*); the result is
// opaque.
inline uint32_t Rop2(int rop, uint32_t d, uint32_t p) {
    uint32_t r;
    switch (rop) {
    case 1: r = 0; break;                // R2_BLACK
    case 2: r = ~(d | p); break;         // R2_NOTMERGEPEN
    case 3: r = d & ~p; break;           // R2_MASKNOTPEN
    case 4: r = ~p; break;               // R2_NOTCOPYPEN
    case 5: r = p & ~d; break;           // R2_MASKPENNOT
    case 6: r = ~d; break;               // R2_NOT
    case 7: r = d ^ p; break;            // R2_XORPEN
    case 8: r = ~(d & p); break;         // R2_NOTMASKPEN
    case 9: r = d & p; break;            // R2_MASKPEN
    case 10: r = ~(d ^ p); break;        // R2_NOTXORPEN
    case 11: r = d; break;               // R2_NOP
    case 12: r = d | ~p; break;          // R2_MERGENOTPEN
    case 14: r = p | ~d; break;          // R2_MERGEPENNOT
    case 15: r = d | p; break;           // R2_MERGEPEN
    case 16: r = 0xFFFFFF; break;        // R2_WHITE
    case 13:                             // R2_COPYPEN
    default: r = p; break;
    }
    return 0xFF000000u | (r & 0xFFFFFF);
}

// Direct access to an image surface's pixels. Flushes on creation and marks
// the surface dirty when done, so cairo drawing and direct writes can mix.
class PixelWriter {
public:
    explicit PixelWriter(cairo_surface_t* s) : m_s(s) {
        cairo_surface_flush(s);
        m_data = cairo_image_surface_get_data(s);
        m_stride = cairo_image_surface_get_stride(s);
        m_w = cairo_image_surface_get_width(s);
        m_h = cairo_image_surface_get_height(s);
    }
    ~PixelWriter() { cairo_surface_mark_dirty(m_s); }
    PixelWriter(const PixelWriter&) = delete;
    PixelWriter& operator=(const PixelWriter&) = delete;

    bool valid() const { return m_data != nullptr; }
    int width() const { return m_w; }
    int height() const { return m_h; }
    uint32_t* row(int y) const { return reinterpret_cast<uint32_t*>(m_data + static_cast<std::ptrdiff_t>(y) * m_stride); }
    uint32_t& at(int x, int y) const { return row(y)[x]; }

private:
    cairo_surface_t* m_s;
    unsigned char* m_data = nullptr;
    int m_stride = 0;
    int m_w = 0;
    int m_h = 0;
};

}  // namespace gdipx
