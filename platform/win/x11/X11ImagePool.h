#pragma once
// Shared-memory images kept for reuse. A full-screen MIT-SHM image is 8 MB
// at 1920 x 1080: making one costs a segment, its attachment and a page
// fault per 4 KB on both sides of the connection the first time each is
// touched, far more than filling it. The screen reader and the windows'
// presenting buffers take their images here and hand them back when done,
// so a full-screen copy followed by a full-screen window (the region
// selection overlay) shares one image instead of making two. UI thread only.

#include "x11/ShmImage.h"

#include "x11/X11Includes.h"

#include <memory>
#include <vector>

namespace ktwin {

class X11ImagePool {
public:
    X11ImagePool(Display* display, bool useShm) : m_display(display), m_useShm(useShm) {}

    // An image of exactly this visual, depth and size: a kept one, else a
    // new one. Check valid() on the result.
    std::unique_ptr<ShmImage> Take(Visual* visual, int depth, int width, int height);
    // Keeps `image` for a later Take (the most recent few large ones, see
    // kKeep); null is ignored.
    void Give(std::unique_ptr<ShmImage> image, Visual* visual, int depth);

    bool useShm() const { return m_useShm; }

private:
    // Images kept at most, and the smallest worth keeping (in pixels; small
    // ones are cheap to make).
    static constexpr size_t kKeep = 2;
    static constexpr long kMinPixels = 256 * 256;

    struct Kept {
        std::unique_ptr<ShmImage> image;
        Visual* visual;
        int depth;
    };
    Display* m_display;
    bool m_useShm;
    std::vector<Kept> m_kept;  // oldest first
};

}  // namespace ktwin
