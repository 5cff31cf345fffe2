/*
 * Packs four 8-bit channels into one ARGB value and takes them apart again by shifting, and
 * converts to and from COLORREF, whose red and blue bytes sit the other way round.
 */
#pragma once
// A colour with alpha, stored as 0xAARRGGBB (not premultiplied).

#include "gdiplus/GdiplusTypes.h"

namespace Gdiplus {

class Color {
public:
    enum : ARGB {
        Black = 0xFF000000,
        White = 0xFFFFFFFF,
        Red = 0xFFFF0000,
        Green = 0xFF008000,
        Lime = 0xFF00FF00,
        Blue = 0xFF0000FF,
        Gray = 0xFF808080,
        // White with alpha 0, so forcing its alpha to 255 would give white, not black.
        Transparent = 0x00FFFFFF,
    };

    Color() : m_argb(Black) {}
    Color(BYTE r, BYTE g, BYTE b) : m_argb(MakeARGB(255, r, g, b)) {}
    Color(BYTE a, BYTE r, BYTE g, BYTE b) : m_argb(MakeARGB(a, r, g, b)) {}
    // Not explicit, so the constants above and raw ARGB values can be passed where a Color is
    // expected.
    Color(ARGB argb) : m_argb(argb) {}

    static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b) {
        // Each byte is widened before its shift; (255, 0, 128, 0) gives 0xFF008000.
        return (ARGB(a) << 24) | (ARGB(r) << 16) | (ARGB(g) << 8) | ARGB(b);
    }

    BYTE GetA() const { return BYTE(m_argb >> 24); }
    BYTE GetR() const { return BYTE(m_argb >> 16); }
    BYTE GetG() const { return BYTE(m_argb >> 8); }
    BYTE GetB() const { return BYTE(m_argb); }
    BYTE GetAlpha() const { return GetA(); }
    BYTE GetRed() const { return GetR(); }
    BYTE GetGreen() const { return GetG(); }
    BYTE GetBlue() const { return GetB(); }
    ARGB GetValue() const { return m_argb; }
    void SetValue(ARGB argb) { m_argb = argb; }

    // Opaque colour from a COLORREF (0x00BBGGRR).
    void SetFromCOLORREF(COLORREF c) { m_argb = MakeARGB(255, GetRValue(c), GetGValue(c), GetBValue(c)); }
    // COLORREF has no alpha, so a round trip comes back opaque.
    COLORREF ToCOLORREF() const { return RGB(GetR(), GetG(), GetB()); }

private:
    ARGB m_argb;
};

}  // namespace Gdiplus
