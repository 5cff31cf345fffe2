#pragma once
// Creating the X11 backend directly (programs normally get it through
// CurrentBackend(); tests and tools may want their own). Free of X headers.

#include "backend/Backend.h"

#include <memory>

namespace ktwin {

// A backend on $DISPLAY, or nullptr when no display can be opened.
std::unique_ptr<Backend> CreateX11Backend();

}  // namespace ktwin
