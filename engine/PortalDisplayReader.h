#pragma once
#include <cstdint>

namespace kte {

// Reads of the display (screen copies, a magnifier) on a Wayland desktop,
// from the newest picture of a portal screen cast with the cursor hidden.
// The cast is opened at the first read and kept for the process, so the
// desktop asks the user at most once. Thread-safe.
class PortalDisplayReader {
public:
    // Fills [x, x + width) x [y, y + height) of the desktop into `argb`
    // (32-bit pixels, bytes B, G, R, A; opaque); parts off the monitor are
    // left as they are. False when the portal cannot be used (a failed open
    // is retried at most every few seconds) or has sent no picture yet (a
    // still screen: the compositor sends one at the next change).
    static bool Read(int x, int y, int width, int height, uint8_t* argb, int stride);
};

}  // namespace kte
