#pragma once
// The state the X11 backend keeps per surface (one of our top-level
// windows). The X window may be replaced (another visual for per-pixel
// alpha); `id` stays what the core knows it by.

#include "backend/Backend.h"
#include "x11/ShmImage.h"
#include "x11/X11Handles.h"

#include "x11/X11Includes.h"

#include <memory>
#include <vector>

namespace ktwin {

struct X11Surface {
    NativeId id = 0;
    SurfaceParams params;  // title, owner, flags as last set
    RECT rect{};           // screen rectangle as the core knows it (may be empty)
    RECT xRect{};          // what the X window was last configured to (never empty)

    // Declared before `window` so they are released first.
    XColormapHandle colormap;
    XWindowHandle window;
    XGcHandle gc;
    XicPtr ic;
    std::unique_ptr<ShmImage> image;  // Present's buffer, the window's size and visual
    Visual* visual = nullptr;
    int depth = 0;
    bool argb = false;  // the window has a 32-bit ARGB visual
    Window parent = None;  // the window manager's frame, or the root

    // Visibility. The X window is mapped exactly when shown && !iconic &&
    // the rectangle is not empty; `mapped` is what we last asked for.
    bool shown = false;
    bool iconic = false;
    bool mapped = false;
    // NextRequest() at our last map/unmap and configure: events older than
    // these describe states we have since replaced, so they are not news.
    unsigned long stateSerial = 0;
    unsigned long geometrySerial = 0;
    bool refixSize = false;  // fixed-size limits lifted for our resize; set again at its configure

    // _NET_WM_ICON items (width, height, pixels per size); empty = no icon.
    std::vector<unsigned long> icon;

    // A top-most surface covering the whole primary screen is a full-screen
    // window (_NET_WM_STATE_FULLSCREEN): window managers put it above
    // panels and docks.
    bool fullscreen = false;
    // Unmapped by us while inside a window manager's frame: screen copies
    // wait until the manager has taken the frame off the screen too.
    bool unmapPending = false;

    bool hasShape = false;
    std::vector<RECT> shape;

    // Expose rectangles gathered until the last of a series (count == 0).
    bool exposing = false;
    RECT exposed{};

    bool WantMapped() const {
        return shown && !iconic && rect.right > rect.left && rect.bottom > rect.top;
    }
};

}  // namespace ktwin
