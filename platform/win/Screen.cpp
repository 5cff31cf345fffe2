#include "Screen.h"

#include "core/WindowCore.h"

cairo_surface_t* CaptureScreenRect(const RECT& r) { return ktwin::WindowCore::Get().backend().CaptureScreen(r); }
