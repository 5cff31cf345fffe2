// The pieces of Wayland screen capture that need no desktop: which screen
// source a session gets, the pixel packing of portal pictures, and display
// reads taken from a registered reader before the window backend.
#include "PortalScreenCast.h"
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
