/*
 * Picks the screen reader from environment variables and builds it. Make asks the parameterless
 * Choose, which only fetches the variables and leaves the decision to the overload that takes them
 * as arguments.
 */
#include "ScreenSourceFactory.h"

#include "PortalScreenSource.h"
#include "ScreenSource.h"

#include <cstdlib>
#include <cstring>

namespace kte {

ScreenSourceFactory::Kind ScreenSourceFactory::Choose(const char* forced, const char* waylandDisplay, const char* sessionType) {
    // The forced value is tested first and beats the session variables; a value other than these
    // two is ignored.
    if (forced && std::strcmp(forced, "x11") == 0) return Kind::X11;
    if (forced && std::strcmp(forced, "portal") == 0) return Kind::Portal;
    // An empty WAYLAND_DISPLAY counts as unset, and the session type then decides.
    if (waylandDisplay && *waylandDisplay) return Kind::Portal;
    if (sessionType && std::strcmp(sessionType, "wayland") == 0) return Kind::Portal;
    return Kind::X11;
}

ScreenSourceFactory::Kind ScreenSourceFactory::Choose() {
    return Choose(std::getenv("ORVALO_SCREEN_SOURCE"), std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"));
}

std::unique_ptr<VideoSource> ScreenSourceFactory::Make(bool fullScreen, int left, int top, int right, int bottom, double fps,
                                                       bool drawCursor) {
    if (Choose() == Kind::Portal) return std::make_unique<PortalScreenSource>(fullScreen, left, top, right, bottom, fps, drawCursor);
    return std::make_unique<ScreenSource>(fullScreen, left, top, right, bottom, fps, drawCursor);
}

}  // namespace kte
