#pragma once
// Which part of the X screen is "the screen" when no area is given: the
// window layer's screen size and the engine's full-screen capture both ask
// here, so they always agree.

#include <X11/Xlib.h>

namespace ktx11 {

struct MonitorRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The RandR primary output's rectangle when one is set and lit, else the
// whole X screen.
MonitorRect PrimaryMonitor(Display* display, int screen);

}  // namespace ktx11
