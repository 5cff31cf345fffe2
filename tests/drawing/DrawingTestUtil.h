#pragma once
// Helpers for reading pixels back in drawing tests.

#include "gdi/Gdi.h"
#include "gdiplus/GdiPlus.h"
#include "TestPictures.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace drawtest {

// Straight-alpha 0xAARRGGBB of a bitmap pixel.
inline uint32_t Px(const Gdiplus::Bitmap& b, int x, int y) {
    Gdiplus::Color c;
    EXPECT_EQ(b.GetPixel(x, y, &c), Gdiplus::Ok) << x << "," << y;
    return c.GetValue();
}

// Raw premultiplied pixel of a cairo image surface.
inline uint32_t SurfacePx(cairo_surface_t* s, int x, int y) { return testsupport::PixelOf(s, x, y); }

inline int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// Every channel (A, R, G, B) within `tol` of the expected value.
inline ::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tol) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tol) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "got 0x%08X, expected 0x%08X (+-%d)", actual, expected, tol);
            return ::testing::AssertionFailure() << buf;
        }
    }
    return ::testing::AssertionSuccess();
}

inline std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

// A bitmap filled with one colour.
inline Gdiplus::Bitmap* Filled(int w, int h, Gdiplus::ARGB color) {
    auto* b = new Gdiplus::Bitmap(w, h, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(b);
    g.Clear(Gdiplus::Color(color));
    return b;
}

// Bounding box of the pixels that differ from `background`; empty
// (right < left) when none does.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < left; }
    int width() const { return empty() ? 0 : right - left + 1; }
    int height() const { return empty() ? 0 : bottom - top + 1; }
};
inline Box InkBox(const Gdiplus::Bitmap& b, uint32_t background) {
    Box box;
    for (int y = 0; y < static_cast<int>(b.GetHeight()); ++y)
        for (int x = 0; x < static_cast<int>(b.GetWidth()); ++x)
            if (Px(b, x, y) != background) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

}  // namespace drawtest
