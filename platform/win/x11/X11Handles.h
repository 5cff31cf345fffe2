#pragma once
// The X resource owners of the shared X11 helpers, under the window layer's
// names. The layer's headers come first (see X11Includes.h).

#include "x11/X11Includes.h"
#include "xutil/X11Handles.h"

namespace ktwin {
using ktx11::XColormapHandle;
using ktx11::XCursorHandle;
using ktx11::XDisplayCloser;
using ktx11::XDisplayPtr;
using ktx11::XFreeDeleter;
using ktx11::XFreePtr;
using ktx11::XGcHandle;
using ktx11::XicDestroyer;
using ktx11::XicPtr;
using ktx11::XimCloser;
using ktx11::XimPtr;
using ktx11::XPixmapHandle;
using ktx11::XResource;
using ktx11::XWindowHandle;
}  // namespace ktwin
