// Shapes, brushes, pens and gradients, read back pixel by pixel.
#include "DrawingTestUtil.h"

#include <memory>
#include <vector>

using namespace Gdiplus;
using drawtest::Near;
using drawtest::Px;

namespace {

constexpr ARGB kWhite = 0xFFFFFFFF;

struct GradientCase {
    const char* name;
    Point p1, p2;
    Rect fill;
    SmoothingMode smoothing;
    // (x, y, position along the gradient in 0..1)
    std::vector<std::tuple<int, int, double>> probes;
};

uint32_t Mix(uint32_t c1, uint32_t c2, double t) {
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) {
        double v = drawtest::Channel(c1, s) + (drawtest::Channel(c2, s) - drawtest::Channel(c1, s)) * t;
        out |= static_cast<uint32_t>(v + 0.5) << s;
    }
    return out;
}

}  // namespace

// The caption gradient (0,0)->(0,36) over 34 rows, and the title gradient
// (0,0)->(0,17) over 34 rows, which repeats from row 17 on (the default tile
// wrap), and a horizontal one.
TEST(GdiplusGradient, EndsAndTiling) {
    const uint32_t c1 = 0xFF204060, c2 = 0xFFE0C0A0;
    std::vector<GradientCase> cases = {
        {"caption", {0, 0}, {0, 36}, {0, 0, 40, 34}, SmoothingModeNone, {{5, 0, 0.0}, {5, 18, 0.5}, {5, 33, 33.0 / 36}}},
        {"tiled", {0, 0}, {0, 17}, {0, 0, 40, 34}, SmoothingModeNone,
         {{5, 0, 0.0}, {5, 16, 16.0 / 17}, {5, 17, 0.0}, {5, 25, 8.0 / 17}, {5, 33, 16.0 / 17}}},
        {"tiled, anti-aliased", {0, 0}, {0, 17}, {0, 0, 40, 34}, SmoothingModeAntiAlias,
         {{5, 1, 1.0 / 17}, {5, 16, 16.0 / 17}, {5, 17, 0.0}, {5, 33, 16.0 / 17}}},
        {"horizontal", {10, 0}, {30, 0}, {0, 0, 40, 10}, SmoothingModeNone,
         {{10, 5, 0.0}, {20, 5, 0.5}, {29, 5, 19.0 / 20}, {30, 5, 0.0}, {5, 5, 15.0 / 20}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Bitmap> bmp(drawtest::Filled(40, 40, kWhite));
        Graphics g(bmp.get());
        g.SetSmoothingMode(c.smoothing);
        LinearGradientBrush brush(c.p1, c.p2, Color(c1), Color(c2));
        ASSERT_EQ(g.FillRectangle(&brush, c.fill), Ok);
        for (const auto& [x, y, t] : c.probes) {
            SCOPED_TRACE(testing::Message() << "at " << x << "," << y);
            EXPECT_TRUE(Near(Px(*bmp, x, y), Mix(c1, c2, t), 3));
        }
    }
}

// A pen built on a gradient brush strokes with the gradient's colours.
TEST(GdiplusGradient, GradientPen) {
    std::unique_ptr<Bitmap> bmp(drawtest::Filled(40, 10, kWhite));
    Graphics g(bmp.get());
    LinearGradientBrush brush(Point(0, 0), Point(20, 0), Color(255, 0, 0, 0), Color(255, 0, 0, 200));
    Pen pen(&brush, 1);
    g.DrawLine(&pen, 0, 4, 19, 4);
    EXPECT_TRUE(Near(Px(*bmp, 0, 4), 0xFF000000, 2));
    EXPECT_TRUE(Near(Px(*bmp, 10, 4), 0xFF000064, 3));
    EXPECT_EQ(Px(*bmp, 10, 3), kWhite);
    EXPECT_EQ(Px(*bmp, 10, 5), kWhite);
}

// Translucent fills blend over what is there, and over a transparent bitmap
// keep their own alpha.
TEST(GdiplusFill, AlphaBlends) {
    for (int alpha : {255, 220, 150, 100, 5}) {
        SCOPED_TRACE(alpha);
        std::unique_ptr<Bitmap> white(drawtest::Filled(10, 10, kWhite));
        Bitmap clear(10, 10, PixelFormat32bppARGB);
        SolidBrush brush(Color(BYTE(alpha), 0, 0, 255));
        Graphics(white.get()).FillRectangle(&brush, 0, 0, 10, 10);
        Graphics(&clear).FillRectangle(&brush, 0, 0, 10, 10);
        int rg = 255 - (255 * alpha + 127) / 255;
        EXPECT_TRUE(Near(Px(*white, 5, 5), Color::MakeARGB(255, BYTE(rg), BYTE(rg), 255), 1));
        EXPECT_TRUE(Near(Px(clear, 5, 5), Color::MakeARGB(BYTE(alpha), 0, 0, 255), alpha < 20 ? 30 : 2));
    }
}

// An aliased fill of an integer rectangle covers exactly its w x h pixels.
TEST(GdiplusFill, AliasedRectangleCoversItsPixels) {
    std::unique_ptr<Bitmap> bmp(drawtest::Filled(20, 20, kWhite));
    Graphics g(bmp.get());
    SolidBrush red(Color(255, 255, 0, 0));
    g.FillRectangle(&red, 3, 4, 5, 6);
    auto box = drawtest::InkBox(*bmp, kWhite);
    EXPECT_EQ(box.left, 3);
    EXPECT_EQ(box.top, 4);
    EXPECT_EQ(box.width(), 5);
    EXPECT_EQ(box.height(), 6);
}

// One-pixel pens on integer coordinates cover exactly one row or column,
// with and without anti-aliasing, in the pen's colour.
TEST(GdiplusPen, OnePixelLines) {
    for (SmoothingMode mode : {SmoothingModeNone, SmoothingModeAntiAlias}) {
        SCOPED_TRACE(mode);
        std::unique_ptr<Bitmap> bmp(drawtest::Filled(30, 30, kWhite));
        Graphics g(bmp.get());
        g.SetSmoothingMode(mode);
        Pen pen(Color(255, 10, 20, 200), 1);
        g.DrawLine(&pen, 2, 5, 20, 5);
        g.DrawLine(&pen, 25, 2, 25, 20);
        for (int x = 3; x < 20; ++x) {
            EXPECT_EQ(Px(*bmp, x, 5), 0xFF0A14C8u) << x;
            EXPECT_EQ(Px(*bmp, x, 4), kWhite) << x;
            EXPECT_EQ(Px(*bmp, x, 6), kWhite) << x;
        }
        for (int y = 3; y < 20; ++y) {
            EXPECT_EQ(Px(*bmp, 25, y), 0xFF0A14C8u) << y;
            EXPECT_EQ(Px(*bmp, 24, y), kWhite) << y;
            EXPECT_EQ(Px(*bmp, 26, y), kWhite) << y;
        }
        // Aliased lines include both end points.
        if (mode == SmoothingModeNone) {
            EXPECT_EQ(Px(*bmp, 2, 5), 0xFF0A14C8u);
            EXPECT_EQ(Px(*bmp, 20, 5), 0xFF0A14C8u);
            EXPECT_EQ(Px(*bmp, 21, 5), kWhite);
        }
    }
}

// DrawRectangle(x, y, w, h) covers w + 1 columns and h + 1 rows, so
// (0, 0, W - 1, H - 1) frames a W x H picture exactly.
TEST(GdiplusPen, RectangleCoversWidthPlusOne) {
    for (SmoothingMode mode : {SmoothingModeNone, SmoothingModeAntiAlias}) {
        SCOPED_TRACE(mode);
        std::unique_ptr<Bitmap> bmp(drawtest::Filled(20, 16, kWhite));
        Graphics g(bmp.get());
        g.SetSmoothingMode(mode);
        Pen pen(Color(255, 0, 0, 0), 1);
        g.DrawRectangle(&pen, 0, 0, 19, 15);
        for (int x = 0; x < 20; ++x) {
            EXPECT_EQ(Px(*bmp, x, 0), 0xFF000000u) << x;
            EXPECT_EQ(Px(*bmp, x, 15), 0xFF000000u) << x;
        }
        for (int y = 0; y < 16; ++y) {
            EXPECT_EQ(Px(*bmp, 0, y), 0xFF000000u) << y;
            EXPECT_EQ(Px(*bmp, 19, y), 0xFF000000u) << y;
        }
        EXPECT_EQ(Px(*bmp, 1, 1), kWhite);
        EXPECT_EQ(Px(*bmp, 18, 14), kWhite);
    }
}

// The loudspeaker glyph: a 7-point polygon, filled.
TEST(GdiplusShape, PolygonFill) {
    const int H = 40;
    std::unique_ptr<Bitmap> bmp(drawtest::Filled(270, H, kWhite));
    Graphics g(bmp.get());
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    Point pts[] = {{240, H - 25}, {246, H - 25}, {250, H - 31}, {250, H - 13}, {246, H - 19}, {240, H - 19}, {240, H - 25}};
    SolidBrush brush(Color(255, 90, 60, 30));
    ASSERT_EQ(g.FillPolygon(&brush, pts, 7), Ok);
    const uint32_t fill = 0xFF5A3C1E;
    EXPECT_EQ(Px(*bmp, 243, H - 22), fill);  // the box
    EXPECT_EQ(Px(*bmp, 248, H - 22), fill);  // the cone
    EXPECT_EQ(Px(*bmp, 243, H - 28), kWhite);  // above the box, beside the cone
    EXPECT_EQ(Px(*bmp, 243, H - 16), kWhite);
    EXPECT_EQ(Px(*bmp, 252, H - 22), kWhite);
}

// A 13 x 13 radio circle: filled inside, untouched at the corners of its box,
// and an outline that leaves the middle alone.
TEST(GdiplusShape, Ellipse) {
    std::unique_ptr<Bitmap> bmp(drawtest::Filled(30, 30, kWhite));
    Graphics g(bmp.get());
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    SolidBrush brush(Color(255, 0, 128, 0));
    g.FillEllipse(&brush, 5, 5, 13, 13);
    EXPECT_EQ(Px(*bmp, 11, 11), 0xFF008000u);
    EXPECT_EQ(Px(*bmp, 11, 7), 0xFF008000u);
    EXPECT_EQ(Px(*bmp, 5, 5), kWhite);
    EXPECT_EQ(Px(*bmp, 17, 17), kWhite);

    std::unique_ptr<Bitmap> ring(drawtest::Filled(30, 30, kWhite));
    Graphics g2(ring.get());
    Pen pen(Color(255, 0, 0, 0), 1);
    g2.DrawEllipse(&pen, 5, 5, 12, 12);
    EXPECT_EQ(Px(*ring, 11, 11), kWhite);
    EXPECT_TRUE(Near(Px(*ring, 11, 5), 0xFF000000, 40));   // top of the ring
    EXPECT_TRUE(Near(Px(*ring, 17, 11), 0xFF000000, 40));  // right of the ring
}

// SetClip keeps drawing inside the rectangle until ResetClip.
TEST(GdiplusClip, SetAndReset) {
    std::unique_ptr<Bitmap> bmp(drawtest::Filled(20, 20, kWhite));
    Graphics g(bmp.get());
    SolidBrush black(Color(255, 0, 0, 0));
    g.SetClip(Rect(5, 5, 4, 3));
    g.FillRectangle(&black, 0, 0, 20, 20);
    auto box = drawtest::InkBox(*bmp, kWhite);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.top, 5);
    EXPECT_EQ(box.width(), 4);
    EXPECT_EQ(box.height(), 3);
    g.ResetClip();
    g.FillRectangle(&black, 0, 0, 20, 20);
    EXPECT_EQ(Px(*bmp, 19, 19), 0xFF000000u);
}

// Graphics on a DC draws at the DC's origin and inside its clip.
TEST(GdiplusGraphics, OnAWindowLikeDc) {
    CairoSurfacePtr s = MakeImageSurface(CAIRO_FORMAT_ARGB32, 40, 40);
    RECT clip{10, 10, 30, 30};
    {
        DeviceContext dc(s.get(), 10, 10, &clip);
        Graphics g(&dc);
        SolidBrush red(Color(255, 255, 0, 0));
        g.FillRectangle(&red, 0, 0, 100, 100);
    }
    EXPECT_EQ(drawtest::SurfacePx(s.get(), 10, 10), 0xFFFF0000u);
    EXPECT_EQ(drawtest::SurfacePx(s.get(), 29, 29), 0xFFFF0000u);
    EXPECT_EQ(drawtest::SurfacePx(s.get(), 30, 30), 0u);
    EXPECT_EQ(drawtest::SurfacePx(s.get(), 9, 9), 0u);
}
