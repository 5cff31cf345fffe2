// Clipping, pen lines with mix modes, brush fills, gradient fills, pixels.
#include "Region.h"
#include "gdi/Gdi.h"
#include "gdi/GdiBrush.h"
#include "gdi/GdiPen.h"
#include "gdi/GdiPixels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Empty rectangles are not counted: one real rectangle and one of zero width still make a
// SIMPLEREGION.
int Complexity(const std::vector<RECT>& rects) {
    int n = 0;
    for (const RECT& r : rects)
        if (r.right > r.left && r.bottom > r.top) ++n;
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Falls back to the same black pen that SelectObject reports for an empty slot.
const GdiPen* PenOf(HDC hdc) {
    return hdc->state.pen ? hdc->state.pen : static_cast<const GdiPen*>(GetStockObject(BLACK_PEN));
}

// The pixels of a 1-pixel line from (x0, y0) towards (x1, y1), end point
// excluded (Bresenham), appended to `out` in surface coordinates.
void ThinLinePixels(int x0, int y0, int x1, int y1, std::vector<POINT>& out) {
    // `dy` is kept negative so that one error term serves both axes. From (0, 0) to (3, 1), dx is
    // 3, dy is -1 and err starts at 2; the pixels are (0, 0), (1, 0) and (2, 1), and the loop
    // stops on reaching (3, 1).
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int x = x0, y = y0;
    while (!(x == x1 && y == y1)) {
        out.push_back(POINT{x, y});
        // Taken once, before err changes, so both tests judge the same state and one pass can step
        // diagonally.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// Pixels covered by a wide pen's stroke along the polyline (surface
// coordinates), rasterised without smoothing.
void WideLinePixels(const DeviceContext& dc, const std::vector<POINT>& pts, int width, std::vector<POINT>& out) {
    // The mask spans only the visible bounds, so its size does not grow with the length of the
    // line.
    RECT vis = dc.visibleBounds();
    int w = vis.right - vis.left, h = vis.bottom - vis.top;
    if (w <= 0 || h <= 0) return;
    CairoSurfacePtr maskSurface = MakeImageSurface(CAIRO_FORMAT_A8, w, h);
    cairo_surface_t* mask = maskSurface.get();
    CairoPtr context = MakeCairo(mask);
    cairo_t* cr = context.get();
    // Without smoothing a mask byte is either zero or full, so the non-zero test below is exact.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // Moves surface coordinates into the mask and onto pixel centres: with vis.left 10, x = 12
    // becomes 2.5, the middle of mask column 2.
    cairo_translate(cr, -vis.left + 0.5, -vis.top + 0.5);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Needs at least one point; StrokePolyline has already turned away counts below 2.
    cairo_move_to(cr, pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].x, pts[i].y);
    cairo_stroke(cr);
    // Drawing has to be finished and flushed before the mask bytes are read directly.
    context.reset();
    cairo_surface_flush(mask);
    const unsigned char* data = cairo_image_surface_get_data(mask);
    // Cairo may pad rows, so rows are stepped by the stride and not by `w`.
    int stride = cairo_image_surface_get_stride(mask);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (data[y * stride + x]) out.push_back(POINT{x + vis.left, y + vis.top});
}

// Draws the polyline `pts` (logical) with the DC's pen and mix mode. Thin
// pens draw segment by segment, each without its end point, so a corner is
// mixed once and a pixel where segments overlap once per segment; wide pens
// mix the area of the whole stroke once. Either way XOR drawing undoes
// itself when repeated.
void StrokePolyline(HDC hdc, const POINT* pts, int count) {
    const GdiPen* pen = PenOf(hdc);
    if (pen->isNull() || count < 2) return;
    // Works on a copy, so the caller's points are left as they were.
    std::vector<POINT> dev(pts, pts + count);
    for (POINT& p : dev) {
        p.x += hdc->originX();
        p.y += hdc->originY();
    }
    std::vector<POINT> pixels;
    // GdiPen raises widths below 1 to 1, so this branch is exactly the 1-pixel pen.
    if (pen->width() <= 1) {
        for (int i = 1; i < count; ++i) ThinLinePixels(dev[i - 1].x, dev[i - 1].y, dev[i].x, dev[i].y, pixels);
    } else {
        WideLinePixels(*hdc, dev, pen->width(), pixels);
    }

    gdipx::PixelWriter px(hdc->surface());
    if (!px.valid()) return;
    uint32_t penPx = gdipx::ToPixel(pen->color());
    int rop = hdc->state.rop2;
    for (const POINT& p : pixels) {
        // PixelWriter::at does no bounds check, so this test must come before it. It also applies
        // the clip.
        if (!hdc->pixelVisible(p.x, p.y)) continue;
        uint32_t& d = px.at(p.x, p.y);
        d = gdipx::Rop2(rop, d, penPx);
    }
}

}  // namespace

// Narrows the clip: each rectangle already there is cut by the new one and dropped if nothing
// remains. Pieces spanning x 0 to 10 and 20 to 30, cut by 5 to 25, leave 5 to 10 and 20 to 25, a
// COMPLEXREGION when they overlap it vertically.
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    if (!hdc) return ERROR;
    RECT r{left + hdc->originX(), top + hdc->originY(), right + hdc->originX(), bottom + hdc->originY()};
    std::vector<RECT> next;
    if (!hdc->hasExtraClip()) {
        next.push_back(r);
    } else {
        for (const RECT& c : hdc->extraClip()) {
            RECT i{std::max(c.left, r.left), std::max(c.top, r.top), std::min(c.right, r.right),
                   std::min(c.bottom, r.bottom)};
            if (i.right > i.left && i.bottom > i.top) next.push_back(i);
        }
    }
    // Must be worked out before std::move hands the list away.
    int type = Complexity(next);
    hdc->setExtraClip(std::move(next));
    return type;
}

// Replaces the extra clip, where IntersectClipRect narrows it; a null region removes it. The
// rectangles are copied out, so the DC keeps no pointer to the region.
int SelectClipRgn(HDC hdc, HRGN rgn) {
    if (!hdc) return ERROR;
    if (!rgn) {
        hdc->clearExtraClip();
        return SIMPLEREGION;
    }
    auto* region = dynamic_cast<const ktwin::Region*>(rgn);
    if (!region) return ERROR;
    std::vector<RECT> rects;
    // Each span becomes one rectangle with the height of its band, so an L shape of two bands
    // gives two rectangles.
    for (const auto& band : region->bands())
        for (const auto& span : band.spans) rects.push_back(RECT{span.x1, band.y1, span.x2, band.y2});
    for (RECT& r : rects) {
        r.left += hdc->originX();
        r.right += hdc->originX();
        r.top += hdc->originY();
        r.bottom += hdc->originY();
    }
    int type = Complexity(rects);
    hdc->setExtraClip(std::move(rects));
    return type;
}

int GetClipBox(HDC hdc, RECT* rect) {
    if (!hdc || !rect) return ERROR;
    // The clip is held in surface coordinates, so the origin is subtracted to give the caller
    // logical ones. The box is written even when it is empty.
    RECT b = hdc->visibleBounds();
    *rect = RECT{b.left - hdc->originX(), b.top - hdc->originY(), b.right - hdc->originX(), b.bottom - hdc->originY()};
    if (b.right <= b.left || b.bottom <= b.top) return NULLREGION;
    return hdc->hasExtraClip() && hdc->extraClip().size() > 1 ? COMPLEXREGION : SIMPLEREGION;
}

BOOL LineTo(HDC hdc, int x, int y) {
    if (!hdc) return FALSE;
    POINT pts[2] = {hdc->state.pos, POINT{x, y}};
    StrokePolyline(hdc, pts, 2);
    // The position moves even if a null pen drew nothing. The end pixel is left out, and a
    // following LineTo begins with it, so joined lines mix it once.
    hdc->state.pos = POINT{x, y};
    return TRUE;
}

// Neither uses nor moves the current position, unlike LineTo.
BOOL Polyline(HDC hdc, const POINT* pts, int count) {
    if (!hdc || !pts || count < 2) return FALSE;
    StrokePolyline(hdc, pts, count);
    return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    if (!hdc || !rect || !brush) return 0;
    auto value = reinterpret_cast<uintptr_t>(brush);
    // A system colour is passed as its index plus 1, so 6 selects index 5. An index out of range
    // yields null, which the cast below passes on and the call returns 0.
    if (value < 0x10000) brush = GetSysColorBrush(static_cast<int>(value) - 1);
    auto* b = dynamic_cast<GdiBrush*>(brush);
    if (!b) return 0;
    // Nothing to paint still counts as success.
    if (b->isNull() || rect->right <= rect->left || rect->bottom <= rect->top) return 1;
    CairoPtr context = hdc->NewCairo();
    cairo_t* cr = context.get();
    // SOURCE replaces the destination pixels instead of blending with them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    gdipx::SetSourceColor(cr, b->color());
    cairo_rectangle(cr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    cairo_fill(cr);
    return 1;
}

BOOL GradientFill(HDC hdc, const TRIVERTEX* v, ULONG nVertices, const void* mesh, ULONG nMesh, ULONG mode) {
    if (!hdc || !v || !mesh) return FALSE;
    if (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V) return FALSE;
    const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    CairoPtr context = hdc->NewCairo();
    cairo_t* cr = context.get();
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    for (ULONG m = 0; m < nMesh; ++m) {
        // A rectangle with a bad vertex index is skipped; the rest are still painted and the
        // result is TRUE.
        if (rects[m].UpperLeft >= nVertices || rects[m].LowerRight >= nVertices) continue;
        const TRIVERTEX& a = v[rects[m].UpperLeft];
        const TRIVERTEX& b = v[rects[m].LowerRight];
        int left = std::min(a.x, b.x), right = std::max(a.x, b.x);
        int top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
        bool vertical = mode == GRADIENT_FILL_RECT_V;
        // The colour starts at the vertex on the low side of the gradient axis.
        const TRIVERTEX& c0 = (vertical ? a.y <= b.y : a.x <= b.x) ? a : b;
        // Compares addresses, not values, so the other vertex is picked even when both hold equal
        // data.
        const TRIVERTEX& c1 = &c0 == &a ? b : a;
        // Zero when the vertices coincide on this axis; the loop then does not run, and `mix`
        // never divides by zero.
        int steps = vertical ? bottom - top : right - left;
        // With red going from 0 to 65280 in 4 steps, the 8-bit values are 0, 63, 127 and 191: the
        // end colour is approached but not reached. The product is 64-bit because a wide range
        // times a large `i` can exceed an int.
        for (int i = 0; i < steps; ++i) {
            // 16-bit channels interpolated per row (column), truncated to 8 bits.
            auto mix = [&](int s, int e) { return (s + static_cast<int>((int64_t(e - s) * i) / steps)) >> 8; };
            cairo_set_source_rgb(cr, mix(c0.Red, c1.Red) / 255.0, mix(c0.Green, c1.Green) / 255.0,
                                 mix(c0.Blue, c1.Blue) / 255.0);
            if (vertical)
                cairo_rectangle(cr, left, top + i, right - left, 1);
            else
                cairo_rectangle(cr, left + i, top, 1, bottom - top);
            cairo_fill(cr);
        }
    }
    return TRUE;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    if (!hdc) return CLR_INVALID;
    int sx = x + hdc->originX(), sy = y + hdc->originY();
    // Clipped pixels cannot be read either. The test also has to precede the unchecked access in
    // at().
    if (!hdc->pixelVisible(sx, sy)) return CLR_INVALID;
    gdipx::PixelWriter px(hdc->surface());
    return gdipx::FromPixel(px.at(sx, sy));
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    if (!hdc) return CLR_INVALID;
    int sx = x + hdc->originX(), sy = y + hdc->originY();
    if (!hdc->pixelVisible(sx, sy)) return CLR_INVALID;
    gdipx::PixelWriter px(hdc->surface());
    // Stores the colour directly; the DC's mix mode plays no part here.
    px.at(sx, sy) = gdipx::ToPixel(color);
    return color & 0xFFFFFF;
}
