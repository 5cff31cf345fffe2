#pragma once
// Pointer shapes of one display: the standard shapes from the cursor theme
// (Xcursor) or the core cursor font, an invisible one, and the current
// custom ARGB cursor. Owns every cursor it hands out; a handed-out cursor
// stays valid until the cache is destroyed (standard shapes) or the next
// custom cursor replaces it.

#include "backend/Backend.h"
#include "x11/X11Handles.h"

#include "x11/X11Includes.h"

#include <cstdint>
#include <map>
#include <vector>

namespace ktwin {

class X11CursorCache {
public:
    explicit X11CursorCache(Display* display) : m_display(display) {}

    // The X cursor for `spec`; None only if even the font cursor failed.
    Cursor Get(const CursorSpec& spec);

private:
    Cursor Standard(CursorShape shape);
    Cursor Custom(const CursorSpec& spec);

    Display* m_display;
    std::map<CursorShape, XCursorHandle> m_standard;
    XCursorHandle m_custom;
    // The custom cursor's source, to reuse it when the same picture comes again.
    std::vector<uint32_t> m_customPixels;
    int m_customW = 0, m_customH = 0, m_customHotX = 0, m_customHotY = 0;
};

}  // namespace ktwin
