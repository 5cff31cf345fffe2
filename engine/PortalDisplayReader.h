#pragma once
#include <cstdint>

namespace kte {

// Reads of the display (screen copies, a magnifier) on a Wayland desktop,
// from the newest picture of the process's portal screen cast: a
// recording's while one runs, else one with the cursor hidden, opened at the
// first read and kept, so the desktop asks the user at most once. Thread-safe.
class PortalDisplayReader {
public:
    // Fills [x, x + width) x [y, y + height) of the desktop into `argb`
    // (32-bit pixels, bytes B, G, R, A; opaque); parts off the monitor are
    // left as they are. False when the portal cannot be used (a failed open
    // is retried at most every few seconds) or has no picture yet.
    static bool Read(int x, int y, int width, int height, uint8_t* argb, int stride);
    // Opens the reads' cast now, as the first read would (blocking while the
    // desktop sets it up or asks the user), so that a caller can wait for it
    // off its UI thread before reads are due.
    static void Prepare();
    // Lets go of the reads' cast (it ends unless a recording still uses it);
    // the next read takes or opens one again at once.
    static void Close();
};

}  // namespace kte
