#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kte {

// One picture of a monitor read straight from a wlroots-based compositor
// through its screencopy protocol, without damage tracking: the compositor
// answers at its next frame whether or not the screen changed.
//
// Why: the desktop portal of such compositors copies the screen "with
// damage", and the damage it has not yet seen is kept per portal process,
// not per cast. A cast started on a still screen, or one whose first copy
// was spent while its stream was still being set up, receives nothing
// until the screen changes. The portal session has already been granted by
// then; this reads the same monitor once so the cast has its first picture.
// On other compositors (no screencopy global) Grab fails and the cast
// relies on its stream alone. Blocking; any thread; no state between calls.
class WlrScreenGrab {
public:
    struct Picture {
        std::vector<uint8_t> bgr0;  // width x height, rows packed, bytes B, G, R, unused
        int width = 0, height = 0;
    };

    // The monitor at desktop position (x, y) of width x height pixels (the
    // portal's stream position and size; 0 x 0 when it gave none, which only
    // a single monitor satisfies). Waits at most `timeoutMs`. On failure
    // `error` says why in the compositor's or Wayland's words.
    static bool Grab(int x, int y, int width, int height, bool embedCursor, int timeoutMs, Picture& out, std::string& error);
};

}  // namespace kte
