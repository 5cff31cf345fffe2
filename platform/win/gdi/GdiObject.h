#pragma once
// Common base of every GDI object handle (bitmaps, brushes, pens, fonts,
// regions), so DeleteObject can free any of them.

struct GdiObject {
    virtual ~GdiObject() = default;
};
