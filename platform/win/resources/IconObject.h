#pragma once
// The object behind an HICON: the same picture in the two sizes the layer
// uses, 32 x 32 (large: window icon, DrawIcon) and 16 x 16 (small: title
// bars, task bars, the tray).

#include "cairo/CairoPtr.h"

struct IconObject {
    CairoSurfacePtr big;    // ARGB32, premultiplied
    CairoSurfacePtr small;  // ARGB32, premultiplied
    // From LoadIconW: one object per resource id for the whole process, so
    // DestroyIcon leaves it alone (other holders keep using the handle).
    bool shared = false;

    IconObject() = default;
    IconObject(const IconObject&) = delete;
    IconObject& operator=(const IconObject&) = delete;
};
