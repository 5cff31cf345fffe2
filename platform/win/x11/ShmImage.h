#pragma once
// The shared-memory image of the shared X11 helpers, under the window
// layer's name. The layer's headers come first (see X11Includes.h).

#include "x11/X11Includes.h"
#include "xutil/ShmImage.h"

namespace ktwin {
using ktx11::ShmImage;
}  // namespace ktwin
