#pragma once
// The object behind an HCURSOR: a standard shape or an image with a hot spot.

#include "backend/Backend.h"

#include "cairo/CairoPtr.h"

struct CursorObject {
    ktwin::CursorShape shape = ktwin::CursorShape::Arrow;
    CairoSurfacePtr image;  // Custom only
    int hotX = 0;
    int hotY = 0;
    bool shared = false;  // a standard cursor: DestroyCursor leaves it alone
};
