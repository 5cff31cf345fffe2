// Block copies between DCs, DIB copies and icons.
#include "Screen.h"
#include "gdi/Gdi.h"
#include "gdi/GdiBrush.h"
#include "gdi/GdiPixels.h"

#include <algorithm>
#include <cstring>

namespace {

std::function<cairo_surface_t*(HICON)>& IconProvider() {
    static std::function<cairo_surface_t*(HICON)> provider;
    return provider;
}

// The source pixels of a copy as a new surface whose (0, 0) is the source
// rectangle's top-left. Display DCs read the screen; a DC that is also the
// destination is copied first so overlapping copies read the old pixels.
CairoSurfacePtr SourceRect(HDC src, int sx, int sy, int sw, int sh) {
    if (src->isDisplay()) return CaptureScreenRect(RECT{sx, sy, sx + sw, sy + sh});
    CairoSurfacePtr out = MakeImageSurface(CAIRO_FORMAT_ARGB32, std::max(sw, 1), std::max(sh, 1));
    CairoPtr cr = MakeCairo(out.get());
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr.get(), src->surface(), -(sx + src->originX()), -(sy + src->originY()));
    cairo_paint(cr.get());
    return out;
}

// Sets alpha to 255 in the destination rectangle (logical) of a DC that
// stands for a screen. Premultiplied colour bytes then read as the colour
// blended over black.
void MakeOpaque(HDC dst, int x, int y, int w, int h) {
    if (dst->isMemory()) return;
    gdipx::PixelWriter px(dst->surface());
    int x0 = std::max(x + dst->originX(), 0), y0 = std::max(y + dst->originY(), 0);
    int x1 = std::min(x + dst->originX() + w, px.width()), y1 = std::min(y + dst->originY() + h, px.height());
    if (!dst->hasExtraClip()) {
        // One clip rectangle: whole rows, no test per pixel.
        const RECT vis = dst->visibleBounds();
        x0 = std::max<int>(x0, vis.left), x1 = std::min<int>(x1, vis.right);
        y0 = std::max<int>(y0, vis.top), y1 = std::min<int>(y1, vis.bottom);
        for (int yy = y0; yy < y1; ++yy) {
            uint32_t* row = px.row(yy);
            for (int xx = x0; xx < x1; ++xx) row[xx] |= 0xFF000000u;
        }
        return;
    }
    for (int yy = y0; yy < y1; ++yy) {
        uint32_t* row = px.row(yy);
        for (int xx = x0; xx < x1; ++xx)
            if (dst->pixelVisible(xx, yy)) row[xx] |= 0xFF000000u;
    }
}

// Copies `img` (already the right size) to (x, y, w, h) of `dst`, replacing
// the pixels there.
void PutImage(HDC dst, cairo_surface_t* img, int x, int y, int w, int h, cairo_filter_t filter, double scaleX,
              double scaleY) {
    {
        CairoPtr context = dst->NewCairo();
        cairo_t* cr = context.get();
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_rectangle(cr, x, y, w, h);
        cairo_clip(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, scaleX, scaleY);
        cairo_set_source_surface(cr, img, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), filter);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_paint(cr);
    }
    MakeOpaque(dst, x, y, w, h);
}

// An unscaled copy of (imgX, imgY, w, h) of `img` to logical (x, y) of
// `dst` as plain row copies: the same pixels the general path gives when
// both are ARGB32, the source rectangle lies wholly inside `img`, the two
// do not share pixels and the destination clip is one rectangle. Returns
// false (nothing done) otherwise.
bool CopyRows(HDC dst, cairo_surface_t* img, int imgX, int imgY, int x, int y, int w, int h) {
    if (dst->hasExtraClip() || img == dst->surface()) return false;
    if (cairo_image_surface_get_format(img) != CAIRO_FORMAT_ARGB32 ||
        cairo_image_surface_get_format(dst->surface()) != CAIRO_FORMAT_ARGB32)
        return false;
    if (imgX < 0 || imgY < 0 || imgX + w > cairo_image_surface_get_width(img) ||
        imgY + h > cairo_image_surface_get_height(img))
        return false;
    cairo_surface_flush(img);
    const unsigned char* src = cairo_image_surface_get_data(img);
    if (!src) return false;
    const int srcStride = cairo_image_surface_get_stride(img);
    gdipx::PixelWriter out(dst->surface());
    if (!out.valid()) return false;
    const RECT vis = dst->visibleBounds();
    const int dx = x + dst->originX(), dy = y + dst->originY();
    const int x0 = std::max<int>(dx, vis.left), x1 = std::min<int>(dx + w, vis.right);
    const int y0 = std::max<int>(dy, vis.top), y1 = std::min<int>(dy + h, vis.bottom);
    if (x1 <= x0 || y1 <= y0) return true;
    // A DC standing for a screen has no alpha: copies into it come out opaque.
    const bool opaque = !dst->isMemory();
    const size_t bytes = static_cast<size_t>(x1 - x0) * 4;
    for (int row = y0; row < y1; ++row) {
        const auto* from = reinterpret_cast<const uint32_t*>(src + static_cast<std::ptrdiff_t>(imgY + row - dy) * srcStride) +
                           (imgX + x0 - dx);
        uint32_t* to = out.row(row) + x0;
        if (opaque) {
            for (int i = 0; i < x1 - x0; ++i) to[i] = from[i] | 0xFF000000u;
        } else {
            std::memcpy(to, from, bytes);
        }
    }
    return true;
}

// A plain copy of the screen at (sx, sy) to logical (x, y) of `dst`, read
// straight into the destination's pixels: the part inside the
// destination's clip, which must be one rectangle. Returns false (nothing
// done) otherwise.
bool CaptureRows(HDC dst, int sx, int sy, int x, int y, int w, int h) {
    if (dst->hasExtraClip() || cairo_image_surface_get_format(dst->surface()) != CAIRO_FORMAT_ARGB32) return false;
    gdipx::PixelWriter out(dst->surface());
    if (!out.valid()) return false;
    const RECT vis = dst->visibleBounds();
    const int dx = x + dst->originX(), dy = y + dst->originY();
    const int x0 = std::max<int>(dx, vis.left), x1 = std::min<int>(dx + w, vis.right);
    const int y0 = std::max<int>(dy, vis.top), y1 = std::min<int>(dy + h, vis.bottom);
    if (x1 <= x0 || y1 <= y0) return true;
    const RECT screen{sx + (x0 - dx), sy + (y0 - dy), sx + (x1 - dx), sy + (y1 - dy)};
    // Screen pixels are opaque, as a copy into a window DC must be.
    CaptureScreenRectInto(screen, reinterpret_cast<uint8_t*>(out.row(y0) + x0),
                          cairo_image_surface_get_stride(dst->surface()));
    return true;
}

// Mixes source pixels into the destination with a bitwise raster operation.
void MixImage(HDC dst, cairo_surface_t* img, int x, int y, int w, int h, DWORD rop) {
    gdipx::PixelWriter d(dst->surface());
    gdipx::PixelWriter s(img);
    for (int j = 0; j < h; ++j) {
        int dy = y + j + dst->originY();
        if (dy < 0 || dy >= d.height()) continue;
        for (int i = 0; i < w; ++i) {
            int dx = x + i + dst->originX();
            if (!dst->pixelVisible(dx, dy)) continue;
            uint32_t sp = s.at(i, j), dp = d.at(dx, dy), r;
            switch (rop) {
            case SRCPAINT: r = sp | dp; break;
            case SRCAND: r = sp & dp; break;
            case SRCINVERT: r = sp ^ dp; break;
            case DSTINVERT: r = ~dp; break;
            default: r = sp; break;
            }
            d.at(dx, dy) = 0xFF000000u | (r & 0xFFFFFF);
        }
    }
}

void FillSolid(HDC dst, int x, int y, int w, int h, COLORREF c) {
    CairoPtr context = dst->NewCairo();
    cairo_t* cr = context.get();
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    gdipx::SetSourceColor(cr, c);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

}  // namespace

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
    if (!dst || w <= 0 || h <= 0) return FALSE;
    rop &= ~(CAPTUREBLT | NOMIRRORBITMAP);
    switch (rop) {
    case BLACKNESS: FillSolid(dst, x, y, w, h, RGB(0, 0, 0)); return TRUE;
    case WHITENESS: FillSolid(dst, x, y, w, h, RGB(255, 255, 255)); return TRUE;
    case PATCOPY: {
        const GdiBrush* b = dst->state.brush ? dst->state.brush : static_cast<GdiBrush*>(GetStockObject(WHITE_BRUSH));
        if (!b->isNull()) FillSolid(dst, x, y, w, h, b->color());
        return TRUE;
    }
    case DSTINVERT: {
        CairoSurfacePtr none = MakeImageSurface(CAIRO_FORMAT_ARGB32, w, h);
        MixImage(dst, none.get(), x, y, w, h, rop);
        return TRUE;
    }
    case SRCCOPY:
    case SRCPAINT:
    case SRCAND:
    case SRCINVERT: break;
    default: return FALSE;
    }
    if (!src) return FALSE;
    // A plain copy from a bitmap or window: straight from its pixels.
    if (rop == SRCCOPY && !src->isDisplay() &&
        CopyRows(dst, src->surface(), sx + src->originX(), sy + src->originY(), x, y, w, h))
        return TRUE;
    if (rop == SRCCOPY && src->isDisplay() && CaptureRows(dst, sx, sy, x, y, w, h)) return TRUE;
    CairoSurfacePtr img = SourceRect(src, sx, sy, w, h);
    if (rop == SRCCOPY && CopyRows(dst, img.get(), 0, 0, x, y, w, h)) return TRUE;
    if (rop == SRCCOPY)
        PutImage(dst, img.get(), x, y, w, h, CAIRO_FILTER_NEAREST, 1.0, 1.0);
    else
        MixImage(dst, img.get(), x, y, w, h, rop);
    return TRUE;
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
    if (!dst || !src || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return FALSE;
    rop &= ~(CAPTUREBLT | NOMIRRORBITMAP);
    if (rop != SRCCOPY) {
        if (w == sw && h == sh) return BitBlt(dst, x, y, w, h, src, sx, sy, rop);
        return FALSE;
    }
    CairoSurfacePtr img = SourceRect(src, sx, sy, sw, sh);
    cairo_filter_t filter = dst->state.stretchMode == HALFTONE ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST;
    PutImage(dst, img.get(), x, y, w, h, filter, double(w) / sw, double(h) / sh);
    return TRUE;
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* bmi, UINT) {
    if (!hdc || !bits || !bmi || w == 0 || h == 0) return 0;
    const BITMAPINFOHEADER& hd = bmi->bmiHeader;
    int bpp = hd.biBitCount;
    if ((bpp != 32 && bpp != 24) || hd.biWidth <= 0 || hd.biHeight == 0) return 0;
    if (hd.biCompression != BI_RGB && !(bpp == 32 && hd.biCompression == BI_BITFIELDS)) return 0;
    bool topDown = hd.biHeight < 0;
    int dibW = hd.biWidth;
    int dibH = topDown ? -hd.biHeight : hd.biHeight;
    size_t stride = ((static_cast<size_t>(dibW) * bpp + 31) / 32) * 4;
    const auto* base = static_cast<const unsigned char*>(bits);

    // The source rectangle's top row, counted from the picture's top; for
    // bottom-up pictures ySrc counts from the bottom.
    int top = topDown ? ySrc : dibH - ySrc - static_cast<int>(h);
    // Written straight into the target, opaque; only pixels that exist in
    // the DIB and lie in the DC's clip are touched.
    gdipx::PixelWriter out(hdc->surface());
    RECT vis = hdc->visibleBounds();
    int dx0 = xDest + hdc->originX(), dy0 = yDest + hdc->originY();
    int x0 = std::max<int>(dx0, vis.left), x1 = std::min<int>(dx0 + static_cast<int>(w), vis.right);
    int y0 = std::max<int>(dy0, vis.top), y1 = std::min<int>(dy0 + static_cast<int>(h), vis.bottom);
    bool checkEach = hdc->hasExtraClip();
    int bytes = bpp / 8;
    for (int y = y0; y < y1; ++y) {
        int ty = top + (y - dy0);
        int scan = topDown ? ty : dibH - 1 - ty;
        if (ty < 0 || ty >= dibH || scan < static_cast<int>(startScan) || scan >= static_cast<int>(startScan + lines))
            continue;
        const unsigned char* srcRow = base + static_cast<size_t>(scan - startScan) * stride;
        uint32_t* dstRow = out.row(y);
        for (int x = x0; x < x1; ++x) {
            int tx = xSrc + (x - dx0);
            if (tx < 0 || tx >= dibW) continue;
            if (checkEach && !hdc->pixelVisible(x, y)) continue;
            const unsigned char* p = srcRow + static_cast<size_t>(tx) * bytes;
            dstRow[x] = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        }
    }
    return static_cast<int>(lines);
}

void SetIconPictureProvider(std::function<cairo_surface_t*(HICON)> provider) {
    IconProvider() = std::move(provider);
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH, UINT) {
    if (!hdc || !icon || !IconProvider()) return FALSE;
    cairo_surface_t* pic = IconProvider()(icon);
    if (!pic) return FALSE;
    int iw = cairo_image_surface_get_width(pic), ih = cairo_image_surface_get_height(pic);
    if (cx <= 0) cx = iw;
    if (cy <= 0) cy = ih;
    CairoPtr context = hdc->NewCairo();
    cairo_t* cr = context.get();
    cairo_translate(cr, x, y);
    cairo_scale(cr, double(cx) / iw, double(cy) / ih);
    cairo_set_source_surface(cr, pic, 0, 0);
    cairo_paint(cr);
    return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) { return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }
