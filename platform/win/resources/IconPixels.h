#pragma once
// An icon picture as window systems take it (X11 _NET_WM_ICON): rows of
// 0xAARRGGBB pixels, top to bottom, colour NOT premultiplied by alpha.

#include <cairo.h>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ktwin {

struct IconPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // width * height

    bool empty() const { return pixels.empty(); }
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    // The pixels of an ARGB32 or RGB24 image surface; empty for null or
    // another format.
    static IconPixels FromSurface(cairo_surface_t* picture);
};

}  // namespace ktwin
