// Images: loading, frame strips, stretching, colour matrices, locking,
// cloning and GDI bitmap conversion.
#include "DrawingTestUtil.h"
#include "TempDir.h"

#include "glib/GObjectPtr.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>

using namespace Gdiplus;
using drawtest::Near;
using drawtest::Px;

namespace {

constexpr ARGB kWhite = 0xFFFFFFFF;
const ARGB kFrames[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};

// An 80 x 20 strip of four 20 x 20 frames, each one colour.
std::unique_ptr<Bitmap> Strip() {
    auto b = std::make_unique<Bitmap>(80, 20, PixelFormat32bppARGB);
    Graphics g(b.get());
    for (int i = 0; i < 4; ++i) {
        SolidBrush brush{Color(kFrames[i])};
        g.FillRectangle(&brush, i * 20, 0, 20, 20);
    }
    return b;
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

}  // namespace

// A 4-frame strip in a 30 x 30 control: frame i (starting at i x 80 / 4) is
// drawn at its own size centred at (5, 5), with nothing from the
// neighbouring frames even under high-quality interpolation.
TEST(GdiplusImage, FrameOfAStripCentred) {
    auto strip = Strip();
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        std::unique_ptr<Bitmap> canvas(drawtest::Filled(30, 30, kWhite));
        Graphics g(canvas.get());
        g.SetInterpolationMode(InterpolationModeHighQualityBicubic);
        int fw = 80 / 4;
        ASSERT_EQ(g.DrawImage(strip.get(), Rect((30 - fw) / 2, (30 - 20) / 2, fw, 20), frame * 80 / 4, 0, fw, 20,
                              UnitPixel),
                  Ok);
        auto box = drawtest::InkBox(*canvas, kWhite);
        EXPECT_EQ(box.left, 5);
        EXPECT_EQ(box.top, 5);
        EXPECT_EQ(box.width(), 20);
        EXPECT_EQ(box.height(), 20);
        for (int y = 5; y < 25; ++y)
            for (int x = 5; x < 25; ++x) ASSERT_EQ(Px(*canvas, x, y), kFrames[frame]) << x << "," << y;
    }
}

// A 2-frame strip stretched over a control shows only the chosen half, up to
// the control's edges.
TEST(GdiplusImage, StretchedFrameDoesNotBleed) {
    auto strip = Strip();  // frames 0+1 form the left half, 2+3 the right
    std::unique_ptr<Bitmap> canvas(drawtest::Filled(50, 33, kWhite));
    Graphics g(canvas.get());
    g.SetInterpolationMode(InterpolationModeHighQualityBicubic);
    g.DrawImage(strip.get(), Rect(0, 0, 50, 33), 40, 0, 40, 20, UnitPixel);
    EXPECT_EQ(Px(*canvas, 0, 16), kFrames[2]);
    EXPECT_EQ(Px(*canvas, 49, 16), kFrames[3]);
    EXPECT_EQ(Px(*canvas, 0, 0), kFrames[2]);
    EXPECT_EQ(Px(*canvas, 49, 32), kFrames[3]);
}

// A colour matrix with an alpha factor draws the image translucent.
TEST(GdiplusImage, ColorMatrixAlpha) {
    auto strip = Strip();
    for (double factor : {1.0, 100.0 / 255.0}) {
        SCOPED_TRACE(factor);
        std::unique_ptr<Bitmap> canvas(drawtest::Filled(20, 20, kWhite));
        Graphics g(canvas.get());
        ColorMatrix cm{};
        for (int i = 0; i < 5; ++i) cm.m[i][i] = 1;
        cm.m[3][3] = REAL(factor);
        ImageAttributes attr;
        attr.SetColorMatrix(&cm);
        g.DrawImage(strip.get(), Rect(0, 0, 20, 20), 0, 0, 20, 20, UnitPixel, &attr);
        int gb = static_cast<int>(255 * (1 - factor) + 0.5);
        EXPECT_TRUE(Near(Px(*canvas, 10, 10), Color::MakeARGB(255, 255, BYTE(gb), BYTE(gb)), 2));
    }
}

// Files of each format load with their pixels; a missing or broken file
// gives an image with a failed status that draws nothing.
TEST(GdiplusImage, LoadFromFiles) {
    testsupport::TempDir dir;
    GObjectPtr<GdkPixbuf> owner(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 16, 8));
    GdkPixbuf* pb = owner.get();
    guchar* px = gdk_pixbuf_get_pixels(pb);
    int stride = gdk_pixbuf_get_rowstride(pb);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            guchar* p = px + y * stride + x * 4;
            bool left = x < 8;
            p[0] = left ? 200 : 10;
            p[1] = left ? 30 : 220;
            p[2] = left ? 40 : 50;
            p[3] = 255;
        }
    struct Case {
        const char* type;
        const char* ext;
        int tol;
    };
    for (const Case& c : {Case{"png", "png", 0}, Case{"bmp", "bmp", 0}, Case{"jpeg", "jpg", 40}, Case{"tiff", "tif", 0}}) {
        SCOPED_TRACE(c.type);
        std::string path = dir.path() + "/img." + c.ext;
        GdkPixbuf* save = pb;
        GObjectPtr<GdkPixbuf> rgb;
        if (std::string(c.type) == "jpeg" || std::string(c.type) == "bmp") {
            rgb.reset(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 16, 8));
            gdk_pixbuf_composite_color(pb, rgb.get(), 0, 0, 16, 8, 0, 0, 1, 1, GDK_INTERP_NEAREST, 255, 0, 0, 16, 0, 0);
            save = rgb.get();
        }
        GErrorPtr err;
        ASSERT_TRUE(gdk_pixbuf_save(save, path.c_str(), c.type, GOut(err), nullptr)) << (err ? err->message : "");

        Bitmap bmp(Wide(path).c_str());
        ASSERT_EQ(bmp.GetLastStatus(), Ok);
        EXPECT_EQ(bmp.GetWidth(), 16u);
        EXPECT_EQ(bmp.GetHeight(), 8u);
        EXPECT_TRUE(Near(Px(bmp, 2, 4), 0xFFC81E28, c.tol));
        EXPECT_TRUE(Near(Px(bmp, 13, 4), 0xFF0ADC32, c.tol));
    }
    owner.reset();

    std::string broken = dir.path() + "/broken.png";
    std::ofstream(broken) << "not an image";
    // A valid file wider than any picture can be (cairo: 32767 pixels).
    std::string huge = dir.path() + "/huge.png";
    GObjectPtr<GdkPixbuf> wide(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 40000, 1));
    gdk_pixbuf_fill(wide.get(), 0x336699FF);
    ASSERT_TRUE(gdk_pixbuf_save(wide.get(), huge.c_str(), "png", nullptr, nullptr));
    wide.reset();
    for (const std::string& path : {dir.path() + "/missing.png", broken, huge}) {
        SCOPED_TRACE(path);
        std::unique_ptr<Image> img(Image::FromFile(Wide(path).c_str()));
        ASSERT_NE(img, nullptr);
        EXPECT_NE(img->GetLastStatus(), Ok);
        EXPECT_EQ(img->GetWidth(), 0u);
        std::unique_ptr<Bitmap> canvas(drawtest::Filled(10, 10, kWhite));
        Graphics g(canvas.get());
        EXPECT_NE(g.DrawImage(img.get(), 0, 0, 10, 10), Ok);
        EXPECT_TRUE(drawtest::InkBox(*canvas, kWhite).empty());
    }
}

// A skin path written with backslashes finds the file.
TEST(GdiplusImage, BackslashPath) {
    testsupport::TempDir dir;
    auto strip = Strip();
    std::string sub = dir.path() + "/btn";
    ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
    cairo_surface_write_to_png(strip->surface(), (sub + "/x.png").c_str());
    Bitmap bmp(Wide(dir.path() + "\\btn\\x.png").c_str());
    EXPECT_EQ(bmp.GetLastStatus(), Ok);
    EXPECT_EQ(bmp.GetWidth(), 80u);
}

// LockBits in 32bppRGB gives the straight colour with alpha 255; Clone keeps
// a rectangle; a thumbnail has the asked size.
TEST(GdiplusImage, LockCloneThumbnail) {
    Bitmap bmp(4, 2, PixelFormat32bppARGB);
    bmp.SetPixel(1, 1, Color(128, 200, 100, 50));
    bmp.SetPixel(3, 0, Color(255, 1, 2, 3));
    BitmapData data;
    Rect all(0, 0, 4, 2);
    ASSERT_EQ(bmp.LockBits(&all, ImageLockModeRead, PixelFormat32bppRGB, &data), Ok);
    EXPECT_EQ(bmp.LockBits(&all, ImageLockModeRead, PixelFormat32bppRGB, &data), WrongState);
    auto at = [&](int x, int y) {
        return reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(data.Scan0) + y * data.Stride)[x];
    };
    EXPECT_TRUE(Near(at(1, 1), 0xFFC86432, 1));
    EXPECT_EQ(at(3, 0), 0xFF010203u);
    EXPECT_EQ(at(0, 0), 0xFF000000u);
    ASSERT_EQ(bmp.UnlockBits(&data), Ok);

    std::unique_ptr<Bitmap> part(bmp.Clone(Rect(1, 0, 3, 2), PixelFormat32bppARGB));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetWidth(), 3u);
    EXPECT_TRUE(Near(Px(*part, 0, 1), 0x80C86432, 1));
    EXPECT_EQ(Px(*part, 2, 0), 0xFF010203u);

    auto strip = Strip();
    std::unique_ptr<Image> thumb(strip->GetThumbnailImage(40, 10));
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->GetWidth(), 40u);
    EXPECT_EQ(thumb->GetHeight(), 10u);
}

// A GDI bitmap becomes an opaque image; translucent pixels of it read as
// their colour over black.
TEST(GdiplusImage, FromHBITMAP) {
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP hbm = CreateCompatibleBitmap(mem, 8, 8);
    HGDIOBJ old = SelectObject(mem, hbm);
    {
        Graphics g(mem);
        SolidBrush half(Color(128, 255, 255, 255));
        g.FillRectangle(&half, 0, 0, 4, 8);
    }
    SelectObject(mem, old);
    std::unique_ptr<Bitmap> bmp(Bitmap::FromHBITMAP(hbm, nullptr));
    EXPECT_TRUE(Near(Px(*bmp, 1, 1), 0xFF808080, 1));
    EXPECT_EQ(Px(*bmp, 6, 1), 0xFF000000u);
    DeleteObject(hbm);
    DeleteDC(mem);
}
