#pragma once
#include "VideoSource.h"

#include <memory>

namespace kte {

// Chooses how the screen is read: X11 (MIT-SHM) in an X session, the
// desktop portal on a Wayland desktop, whose X server (Xwayland) shows no
// other client's pixels. ORVALO_SCREEN_SOURCE=x11 or =portal forces one.
class ScreenSourceFactory {
public:
    enum class Kind { X11, Portal };

    // From the environment of this process.
    static Kind Choose();
    // The rule itself: `forced` is ORVALO_SCREEN_SOURCE, the others
    // WAYLAND_DISPLAY and XDG_SESSION_TYPE (null when unset).
    static Kind Choose(const char* forced, const char* waylandDisplay, const char* sessionType);

    static std::unique_ptr<VideoSource> Make(bool fullScreen, int left, int top, int right, int bottom, double fps, bool drawCursor);
};

}  // namespace kte
