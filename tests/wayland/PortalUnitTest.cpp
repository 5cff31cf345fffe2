// The pieces of Wayland screen capture that need no desktop: which screen
// source a session gets, the pixel packing of portal pictures, and display
// reads taken from a registered reader before the window backend.
#include "PortalScreenCast.h"
#include "PortalScreenSource.h"
#include "ScreenSourceFactory.h"

#include "Screen.h"
#include "Windows.h"
#include "backend/MemoryBackend.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Kind = kte::ScreenSourceFactory::Kind;

TEST(PortalUnit, TheSessionChoosesTheScreenSource) {
    struct Case {
        const char *forced, *wayland, *session;
        Kind expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, Kind::X11},
        {nullptr, nullptr, "x11", Kind::X11},
        {nullptr, "", "tty", Kind::X11},  // an empty WAYLAND_DISPLAY names no compositor
        {nullptr, "wayland-0", nullptr, Kind::Portal},
        {nullptr, nullptr, "wayland", Kind::Portal},
        {"x11", "wayland-0", "wayland", Kind::X11},  // forced either way
        {"portal", nullptr, "x11", Kind::Portal},
        {"other", "wayland-0", nullptr, Kind::Portal},  // an unknown value forces nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.forced ? c.forced : "-") + " " + (c.wayland ? c.wayland : "-") + " " + (c.session ? c.session : "-"));
        EXPECT_EQ(kte::ScreenSourceFactory::Choose(c.forced, c.wayland, c.session), c.expected);
    }
}

TEST(PortalUnit, PicturesArePackedAsBgr0FromEitherByteOrder) {
    // Two rows of two pixels with a padded source stride (12 bytes).
    const std::vector<uint8_t> src = {1, 2, 3, 4, 5, 6, 7, 8, 99, 99, 99, 99, 9, 10, 11, 12, 13, 14, 15, 16, 99, 99, 99, 99};
    struct Case {
        bool redFirst;
        std::vector<uint8_t> expected;
    } cases[] = {
        {false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {true, {3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12, 15, 14, 13, 16}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.redFirst ? "RGBx" : "BGRx");
        std::vector<uint8_t> dst(16, 0);
        kte::PortalScreenCast::ToBgr0(src.data(), 12, 2, 2, c.redFirst, dst.data(), 8);
        EXPECT_EQ(dst, c.expected);
    }
}

TEST(PortalUnit, TheRectangleIsCutFromThePictureInItsPixels) {
    // The monitor at (ox, oy) measures dw x dh desktop units (0: unknown);
    // its picture is pw x ph pixels: more than that on a scaled output.
    struct Case {
        const char* what;
        bool full;
        int left, top, right, bottom, ox, oy, dw, dh, pw, ph;
        int x, y, w, h;
    } cases[] = {
        {"scale 1", false, 40, 30, 360, 270, 0, 0, 1280, 720, 1280, 720, 40, 30, 320, 240},
        {"desktop size unknown: 1:1", false, 40, 30, 360, 270, 0, 0, 0, 0, 1280, 720, 40, 30, 320, 240},
        {"scale 2", false, 40, 30, 360, 270, 0, 0, 640, 360, 1280, 720, 80, 60, 640, 480},
        {"scale 1.5", false, 40, 30, 360, 270, 0, 0, 1280, 720, 1920, 1080, 60, 45, 480, 360},
        {"monitor off the desktop's corner", false, 1940, 30, 2260, 270, 1920, 0, 640, 360, 1280, 720, 40, 60, 640, 480},
        {"clipped at the picture's edge, odd sizes even", false, 500, 300, 700, 400, 0, 0, 640, 360, 1280, 720, 1000, 600, 280, 120},
        {"partly left of the monitor", false, -10, -10, 101, 51, 0, 0, 640, 360, 1280, 720, 0, 0, 202, 102},
        {"not the picture's shape: no scaling", false, 40, 30, 360, 270, 0, 0, 1000, 1000, 1280, 720, 40, 30, 320, 240},
        {"outside the monitor", false, 700, 0, 800, 100, 0, 0, 640, 360, 1280, 720, 0, 0, 0, 0},
        {"full screen: the whole picture", true, 40, 30, 360, 270, 0, 0, 640, 360, 1281, 721, 0, 0, 1280, 720},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto a = kte::PortalScreenSource::PictureArea(c.full, c.left, c.top, c.right, c.bottom, c.ox, c.oy, c.dw, c.dh, c.pw, c.ph);
        EXPECT_EQ(a.width, c.w);
        EXPECT_EQ(a.height, c.h);
        if (c.w > 0) {
            EXPECT_EQ(a.x, c.x);
            EXPECT_EQ(a.y, c.y);
        }
    }
}

// A desktop reader that paints pixel (x, y) as red x, green y, blue 7.
bool PatternReader(const RECT& r, uint8_t* argb, int stride) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            uint8_t* p = argb + (y - r.top) * stride + (x - r.left) * 4;
            p[0] = 7;
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x);
            p[3] = 0xFF;
        }
    return true;
}
bool DecliningReader(const RECT&, uint8_t*, int) { return false; }

TEST(PortalUnit, DisplayCopiesComeFromTheRegisteredReaderElseTheBackend) {
    ktwin::MemoryBackend& mem = ktwin::UseMemoryBackend();
    mem.SetScreenSize(320, 200);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 8, 8);
    HGDIOBJ old = SelectObject(dc, bmp);
    auto copyAndRead = [&](int x, int y) {
        BitBlt(dc, 0, 0, 8, 8, screen, 100, 50, SRCCOPY);
        return GetPixel(dc, x, y);
    };
    const COLORREF backend = copyAndRead(2, 3);

    SetScreenReadProvider(PatternReader);
    EXPECT_EQ(copyAndRead(2, 3), RGB(102, 53, 7)) << "the reader's pixel of screen point (102, 53)";
    SetScreenReadProvider(DecliningReader);
    EXPECT_EQ(copyAndRead(2, 3), backend) << "a reader that declines leaves the read to the backend";
    SetScreenReadProvider(nullptr);
    EXPECT_EQ(copyAndRead(2, 3), backend);

    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

}  // namespace
