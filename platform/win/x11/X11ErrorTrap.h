#pragma once
// The X error trap of the shared X11 helpers, under the window layer's name.
// The layer's headers come first (see X11Includes.h).

#include "x11/X11Includes.h"
#include "xutil/X11ErrorTrap.h"

namespace ktwin {
using ktx11::X11ErrorTrap;
}  // namespace ktwin
