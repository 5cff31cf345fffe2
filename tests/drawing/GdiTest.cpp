// Classic GDI: mix modes, block copies, DIB copies, lines, gradients, text
// and clipping, on memory DCs and window-like DCs.
#include "DrawingTestUtil.h"
#include "Region.h"

#include <cwchar>
#include <memory>
#include <vector>

using namespace Gdiplus;
using drawtest::SurfacePx;

namespace {

// A memory DC with its own w x h bitmap; frees both.
struct MemDc {
    HDC dc;
    HBITMAP bmp;
    HGDIOBJ old;
    MemDc(int w, int h) : dc(CreateCompatibleDC(nullptr)), bmp(CreateCompatibleBitmap(dc, w, h)) {
        old = SelectObject(dc, bmp);
    }
    ~MemDc() {
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    uint32_t px(int x, int y) const { return SurfacePx(dc->surface(), x, y); }
};

HFONT Arial(int height, int width = 0) {
    LOGFONTW lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    std::wcscpy(lf.lfFaceName, L"Arial");
    return CreateFontIndirectW(&lf);
}

}  // namespace

// The rubber band: a red PS_INSIDEFRAME pen in R2_NOTXORPEN along a closed
// 5-point polyline; drawing it again restores every pixel.
TEST(Gdi, NotXorBandUndoesItself) {
    MemDc m(60, 40);
    // A background with varied colours.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) SetPixel(m.dc, x, y, RGB(x * 4, y * 6, (x + y) * 2));
    std::vector<uint32_t> before;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) before.push_back(m.px(x, y));

    HPEN pen = CreatePen(PS_INSIDEFRAME, 1, RGB(255, 0, 0));
    HGDIOBJ oldPen = SelectObject(m.dc, pen);
    int oldRop = SetROP2(m.dc, R2_NOTXORPEN);
    EXPECT_EQ(oldRop, R2_COPYPEN);
    POINT band[5] = {{10, 5}, {50, 5}, {50, 30}, {10, 30}, {10, 5}};
    ASSERT_TRUE(Polyline(m.dc, band, 5));

    // NOT(pen XOR dst) at one edge pixel and every corner changed once.
    uint32_t d = before[5 * 60 + 20];
    EXPECT_EQ(m.px(20, 5), 0xFF000000u | (~(0xFF0000u ^ d) & 0xFFFFFF));
    for (POINT c : {POINT{10, 5}, POINT{50, 5}, POINT{50, 30}, POINT{10, 30}})
        EXPECT_NE(m.px(c.x, c.y), before[c.y * 60 + c.x]) << c.x << "," << c.y;
    EXPECT_EQ(m.px(30, 15), before[15 * 60 + 30]);  // inside untouched

    Polyline(m.dc, band, 5);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) ASSERT_EQ(m.px(x, y), before[y * 60 + x]) << x << "," << y;

    // Bands dragged flat or not at all, and one running backwards.
    for (RECT b : {RECT{10, 8, 50, 8}, RECT{12, 4, 12, 30}, RECT{20, 20, 20, 20}, RECT{50, 30, 10, 5}}) {
        POINT p[5] = {{b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}, {b.left, b.top}};
        Polyline(m.dc, p, 5);
        Polyline(m.dc, p, 5);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) ASSERT_EQ(m.px(x, y), before[y * 60 + x]) << x << "," << y;
    }

    // The magnifier cross-hair: MoveTo/LineTo with the same mix mode.
    MoveToEx(m.dc, 0, 20, nullptr);
    LineTo(m.dc, 40, 20);
    MoveToEx(m.dc, 20, 0, nullptr);
    LineTo(m.dc, 20, 40);
    MoveToEx(m.dc, 0, 20, nullptr);
    LineTo(m.dc, 40, 20);
    MoveToEx(m.dc, 20, 0, nullptr);
    LineTo(m.dc, 20, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) ASSERT_EQ(m.px(x, y), before[y * 60 + x]) << x << "," << y;

    SetROP2(m.dc, oldRop);
    SelectObject(m.dc, oldPen);
    DeleteObject(pen);
}

// LineTo leaves out its end point: the label border lines at W - 2 / H - 2.
TEST(Gdi, LineEndPointExcluded) {
    const int W = 20, H = 12;
    MemDc m(W, H);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    RECT all{0, 0, W, H};
    FillRect(m.dc, &all, white);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    SelectObject(m.dc, pen);
    struct Seg {
        POINT a, b;
    };
    for (Seg s : {Seg{{1, 0}, {W - 1, 0}}, Seg{{W - 2, 1}, {W - 2, H - 1}}, Seg{{1, H - 2}, {W - 1, H - 2}},
                  Seg{{0, 1}, {0, H - 1}}}) {
        MoveToEx(m.dc, s.a.x, s.a.y, nullptr);
        LineTo(m.dc, s.b.x, s.b.y);
    }
    const uint32_t blue = 0xFF0000FF, wh = 0xFFFFFFFF;
    EXPECT_EQ(m.px(1, 0), blue);
    EXPECT_EQ(m.px(W - 2, 0), blue);
    EXPECT_EQ(m.px(W - 1, 0), wh);  // end point of the top line
    EXPECT_EQ(m.px(W - 2, H - 2), blue);
    EXPECT_EQ(m.px(W - 2, H - 1), wh);  // end point of the right line
    EXPECT_EQ(m.px(0, 0), wh);
    EXPECT_EQ(m.px(0, H - 2), blue);
    EXPECT_EQ(m.px(0, H - 1), wh);
    SelectObject(m.dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
    DeleteObject(white);
}

// StretchBlt 40 x 40 -> 200 x 200 in COLORONCOLOR mode: every source pixel
// becomes an exact 5 x 5 block.
TEST(Gdi, StretchBltNearestFiveTimes) {
    MemDc src(40, 40), dst(210, 210);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) SetPixel(src.dc, x, y, RGB(x * 6, y * 6, (x * 7 + y * 3) & 0xFF));
    SetStretchBltMode(dst.dc, COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(dst.dc, 5, 5, 200, 200, src.dc, 0, 0, 40, 40, SRCCOPY));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) ASSERT_EQ(dst.px(5 + x, 5 + y), src.px(x / 5, y / 5)) << x << "," << y;
    EXPECT_EQ(dst.px(4, 4), 0u);
    EXPECT_EQ(dst.px(205, 205), 0u);
}

// SetDIBitsToDevice copies the picture opaque whatever its alpha bytes say;
// top-down and bottom-up pictures land the right way up.
TEST(Gdi, SetDIBitsToDeviceIgnoresAlpha) {
    const int w = 6, h = 4;
    for (bool topDown : {true, false}) {
        SCOPED_TRACE(topDown);
        std::vector<uint32_t> bits(w * h);
        for (int r = 0; r < h; ++r)  // memory row r
            for (int x = 0; x < w; ++x) bits[r * w + x] = (uint32_t(r * 17) << 24) | (uint32_t(x * 40) << 16) | (r * 50);
        BITMAPINFO bmi{};
        bmi.bmiHeader.biWidth = w;
        bmi.bmiHeader.biHeight = topDown ? -h : h;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biSizeImage = w * h * 4;
        bmi.bmiHeader.biXPelsPerMeter = bmi.bmiHeader.biYPelsPerMeter = 3780;
        CairoSurfacePtr s = MakeImageSurface(CAIRO_FORMAT_ARGB32, 20, 20);
        {
            DeviceContext dc(s.get(), 2, 3);
            EXPECT_EQ(SetDIBitsToDevice(&dc, 1, 1, w, h, 0, 0, 0, h, bits.data(), &bmi, DIB_RGB_COLORS), h);
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int memRow = topDown ? y : h - 1 - y;
                EXPECT_EQ(SurfacePx(s.get(), 3 + x, 4 + y), 0xFF000000u | (bits[memRow * w + x] & 0xFFFFFF)) << x << "," << y;
            }
        EXPECT_EQ(SurfacePx(s.get(), 2, 4), 0u);
    }
}

// Copies into a memory DC keep alpha (the layered-window picture); copies
// into a window DC come out opaque: colours blended with black.
TEST(Gdi, BitBltAlphaByTarget) {
    MemDc src(10, 10);
    {
        Graphics g(src.dc);
        SolidBrush fill(Color(200, 255, 255, 255));
        g.FillRectangle(&fill, 0, 0, 10, 10);
    }
    MemDc mem(10, 10);
    ASSERT_TRUE(BitBlt(mem.dc, 0, 0, 10, 10, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(mem.px(5, 5), 0xC8C8C8C8u);

    CairoSurfacePtr win = MakeImageSurface(CAIRO_FORMAT_ARGB32, 10, 10);
    {
        DeviceContext dc(win.get());
        ASSERT_TRUE(BitBlt(&dc, 0, 0, 10, 10, src.dc, 0, 0, SRCCOPY));
    }
    EXPECT_EQ(SurfacePx(win.get(), 5, 5), 0xFFC8C8C8u);
}

// A plain copy lands each source pixel at its place, only inside the
// destination's clip and origin; source pixels past the source's edge come
// out black in a window (opaque) and clear in a bitmap.
TEST(Gdi, BitBltCopiesPixelsInPlace) {
    constexpr int kSrc = 12, kDst = 16;
    MemDc src(kSrc, kSrc);
    for (int y = 0; y < kSrc; ++y)
        for (int x = 0; x < kSrc; ++x)
            reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(src.dc->surface()) +
                                        y * cairo_image_surface_get_stride(src.dc->surface()))[x] =
                0x80000000u | (uint32_t(x) << 16) | (uint32_t(y) << 8) | 0x40;
    cairo_surface_mark_dirty(src.dc->surface());
    struct Case {
        const char* name;
        bool window;        // a window DC (origin 2, 1 and clip 3..13) or a bitmap
        bool extraClip;     // IntersectClipRect(0, 0, 6, 20) as well
        int x, y, w, h, sx, sy;
    };
    const Case cases[] = {
        {"bitmap, inside the source", false, false, 1, 2, 8, 7, 3, 4},
        {"bitmap, past the source's edge", false, false, 0, 0, 10, 10, 6, 5},
        {"window, inside the source", true, false, -1, 0, 12, 11, 0, 0},
        {"window, past the source's edge", true, false, 4, 4, 9, 9, 7, 7},
        {"window with a clip rectangle", true, true, 0, 0, 10, 10, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CairoSurfacePtr target = MakeImageSurface(CAIRO_FORMAT_ARGB32, kDst, kDst);
        constexpr uint32_t kUntouched = 0x11223344u;
        for (int y = 0; y < kDst; ++y)
            for (int x = 0; x < kDst; ++x)
                reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(target.get()) +
                                            y * cairo_image_surface_get_stride(target.get()))[x] = kUntouched;
        cairo_surface_mark_dirty(target.get());
        const int ox = c.window ? 2 : 0, oy = c.window ? 1 : 0;
        const RECT clip{3, 3, 13, 13};
        {
            DeviceContext dc(target.get(), ox, oy, c.window ? &clip : nullptr);
            dc.setMemory(!c.window);
            if (c.extraClip) IntersectClipRect(&dc, 0, 0, 6, 20);
            ASSERT_TRUE(BitBlt(&dc, c.x, c.y, c.w, c.h, src.dc, c.sx, c.sy, SRCCOPY));
        }
        for (int ty = 0; ty < kDst; ++ty)
            for (int tx = 0; tx < kDst; ++tx) {
                const int lx = tx - ox, ly = ty - oy;  // logical
                bool drawn = lx >= c.x && lx < c.x + c.w && ly >= c.y && ly < c.y + c.h;
                if (c.window) drawn = drawn && tx >= clip.left && tx < clip.right && ty >= clip.top && ty < clip.bottom;
                if (c.extraClip) drawn = drawn && lx < 6;
                uint32_t want = kUntouched;
                if (drawn) {
                    const int sx = c.sx + lx - c.x, sy = c.sy + ly - c.y;
                    want = sx < kSrc && sy < kSrc ? 0x80000000u | (uint32_t(sx) << 16) | (uint32_t(sy) << 8) | 0x40 : 0;
                    if (c.window) want |= 0xFF000000u;
                }
                ASSERT_EQ(SurfacePx(target.get(), tx, ty), want) << "at " << tx << "," << ty;
            }
    }
}

// The vertical gradient fill runs from the first colour on the top row to
// just short of the second on the bottom row.
TEST(Gdi, GradientFillVertical) {
    MemDc m(10, 100);
    TRIVERTEX v[2];
    v[0].x = 0, v[0].y = 0, v[0].Red = 0xFF00, v[0].Green = 0x0000, v[0].Blue = 0x0000;
    v[1].x = 10, v[1].y = 100, v[1].Red = 0x0000, v[1].Green = 0x0000, v[1].Blue = 0xFF00;
    GRADIENT_RECT r{0, 1};
    ASSERT_TRUE(GradientFill(m.dc, v, 2, &r, 1, GRADIENT_FILL_RECT_V));
    EXPECT_EQ(m.px(3, 0), 0xFFFF0000u);
    EXPECT_TRUE(drawtest::Near(m.px(3, 50), 0xFF7F007F, 1));
    EXPECT_TRUE(drawtest::Near(m.px(3, 99), 0xFF0200FC, 1));
}

// Cell-height fonts: "Arial" lfHeight 14 has a 14-pixel cell and Arial's
// advance widths; lfWidth 6 stretches to an average width of 6.
TEST(Gdi, TextExtentsAndMetrics) {
    MemDc m(10, 10);
    HFONT f14 = Arial(14), f14w6 = Arial(14, 6), em14 = Arial(-14);
    SIZE sz;
    SelectObject(m.dc, f14);
    ASSERT_TRUE(GetTextExtentPoint32W(m.dc, L"Hello", 5, &sz));
    EXPECT_EQ(sz.cy, 14);
    EXPECT_NEAR(sz.cx, 14 / 1.117 * 2.278, 1.0);
    TEXTMETRICW tm;
    GetTextMetricsW(m.dc, &tm);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, 14);
    EXPECT_NEAR(tm.tmAscent, 11, 1);

    SelectObject(m.dc, f14w6);
    SIZE wide;
    GetTextExtentPoint32W(m.dc, L"Hello", 5, &wide);
    EXPECT_EQ(wide.cy, 14);
    EXPECT_NEAR(wide.cx, sz.cx * 6.0 / (14 / 1.117 * 0.441), 1.5);

    SelectObject(m.dc, em14);
    SIZE em;
    GetTextExtentPoint32W(m.dc, L"Hello", 5, &em);
    EXPECT_NEAR(em.cx, 14 * 2.278, 1.0);
    EXPECT_EQ(em.cy, 16);

    SelectObject(m.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f14);
    DeleteObject(f14w6);
    DeleteObject(em14);
}

// GDI text on a GDI+ bitmap through GetHDC: font, colour, transparent
// background and a clip that is removed afterwards.
TEST(Gdi, TextOutThroughGetHdc) {
    Bitmap bmp(120, 30, PixelFormat32bppARGB);
    Graphics g(&bmp);
    g.Clear(Color(255, 255, 255, 255));
    HDC hdc = g.GetHDC();
    ASSERT_NE(hdc, nullptr);
    HFONT font = Arial(16);
    HGDIOBJ old = SelectObject(hdc, font);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, RGB(255, 0, 0));
    IntersectClipRect(hdc, 0, 0, 30, 30);
    TextOutW(hdc, 3, 5, L"WWWWWWWW", 8);
    SelectClipRgn(hdc, nullptr);
    TextOutW(hdc, 3, 5, L"W", 1);  // unclipped again: same place, no change
    SetBkMode(hdc, OPAQUE);
    SetBkColor(hdc, RGB(0, 0, 255));
    TextOutW(hdc, 80, 5, L"i", 1);
    SelectObject(hdc, old);
    DeleteObject(font);
    g.ReleaseHDC(hdc);

    auto ink = drawtest::InkBox(bmp, 0xFFFFFFFF);
    EXPECT_GE(ink.left, 3);
    int reds = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x) {
            uint32_t p = drawtest::Px(bmp, x, y);
            if (p == 0xFFFF0000u) ++reds;
            if (x >= 30 && x < 75) {
                EXPECT_EQ(p, 0xFFFFFFFFu) << x << "," << y;  // clipped away
            }
        }
    EXPECT_GT(reds, 10);
    // Opaque background: the cell of the "i" at (80, 5) is blue behind the glyph.
    EXPECT_EQ(drawtest::Px(bmp, 80, 5), 0xFF0000FFu);
    EXPECT_EQ(drawtest::Px(bmp, 80, 20), 0xFF0000FFu);
    EXPECT_EQ(drawtest::Px(bmp, 80, 4), 0xFFFFFFFFu);
}

// DrawText centres a line horizontally at the top of the rectangle and
// reports the rectangle it needs.
TEST(Gdi, DrawTextCentred) {
    MemDc m(100, 40);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    RECT all{0, 0, 100, 40};
    FillRect(m.dc, &all, white);
    HFONT font = Arial(14);
    SelectObject(m.dc, font);
    SetBkMode(m.dc, TRANSPARENT);
    SetTextColor(m.dc, RGB(0, 0, 0));
    RECT calc{0, 0, 0, 0};
    int h = DrawTextW(m.dc, L"123 x 45", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(h, 14);
    EXPECT_EQ(calc.bottom, 14);
    SIZE sz;
    GetTextExtentPoint32W(m.dc, L"123 x 45", 8, &sz);
    EXPECT_NEAR(calc.right, sz.cx, 1);

    RECT rc{0, 0, 100, 40};
    DrawTextW(m.dc, L"123 x 45", -1, &rc, DT_CENTER | DT_TOP | DT_SINGLELINE);
    int left = 100, right = -1, bottom = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            if (m.px(x, y) != 0xFFFFFFFFu) {
                left = std::min(left, x);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    EXPECT_NEAR((left + right) / 2.0, 50, 2);
    EXPECT_LT(bottom, 14);
    SelectObject(m.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
    DeleteObject(white);
}

// FillRect obeys IntersectClipRect and SelectClipRgn until the clip is
// removed.
TEST(Gdi, FillRectClipped) {
    MemDc m(20, 20);
    HBRUSH b = CreateSolidBrush(RGB(10, 20, 30));
    EXPECT_EQ(IntersectClipRect(m.dc, 5, 5, 10, 10), SIMPLEREGION);
    RECT all{0, 0, 20, 20};
    FillRect(m.dc, &all, b);
    EXPECT_EQ(m.px(5, 5), 0xFF0A141Eu);
    EXPECT_EQ(m.px(9, 9), 0xFF0A141Eu);
    EXPECT_EQ(m.px(10, 10), 0u);
    EXPECT_EQ(m.px(4, 4), 0u);
    EXPECT_EQ(IntersectClipRect(m.dc, 20, 20, 30, 30), NULLREGION);
    SelectClipRgn(m.dc, nullptr);
    FillRect(m.dc, &all, b);
    EXPECT_EQ(m.px(0, 0), 0xFF0A141Eu);
    // A region of two rectangles as the clip; the region stays the caller's.
    HRGN rgn = CreateRectRgn(0, 0, 3, 3);
    HRGN second = CreateRectRgn(10, 10, 12, 12);
    CombineRgn(rgn, rgn, second, RGN_OR);
    EXPECT_EQ(SelectClipRgn(m.dc, rgn), COMPLEXREGION);
    HBRUSH w = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(m.dc, &all, w);
    EXPECT_EQ(m.px(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(m.px(11, 11), 0xFFFFFFFFu);
    EXPECT_EQ(m.px(5, 5), 0xFF0A141Eu);
    EXPECT_EQ(m.px(12, 12), 0xFF0A141Eu);
    SelectClipRgn(m.dc, nullptr);
    EXPECT_TRUE(DeleteObject(rgn));
    EXPECT_TRUE(DeleteObject(second));
    FillRect(m.dc, &all, b);
    DeleteObject(w);
    // A class background given as a system colour index + 1.
    RECT corner{0, 0, 2, 2};
    FillRect(m.dc, &corner, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1)));
    EXPECT_EQ(m.px(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(m.px(2, 2), 0xFF0A141Eu);
    DeleteObject(b);
}
