/*
 * Turns a family, size, unit and style, or a GDI font description, into the pixel-based FontSpec
 * that the text engine measures with. Bad arguments still leave a usable spec, with the problem
 * recorded in m_lastStatus. m_spec is filled only during construction and has to agree with the
 * public size and style.
 */
#include "gdiplus/Font.h"

#include "gdi/GdiFont.h"

namespace Gdiplus {

namespace {

// Pixels per unit on a 96 dpi display.
double PixelsPer(Unit unit) {
    switch (unit) {
    // A point is 1/72 inch, so 12 points become 12 * 96 / 72 = 16 pixels.
    case UnitPoint: return 96.0 / 72.0;
    case UnitInch: return 96.0;
    case UnitDocument: return 96.0 / 300.0;
    case UnitMillimeter: return 96.0 / 25.4;
    case UnitWorld:
    case UnitDisplay:
    case UnitPixel:
    default: return 1.0;
    }
}

const LOGFONTW* LogFontOf(HFONT hfont) {
    // Yields null for a null handle or one that is not a font; the LOGFONTW constructor turns that
    // into the Arial fallback.
    auto* f = dynamic_cast<const GdiFont*>(hfont);
    return f ? &f->logFont() : nullptr;
}

}  // namespace

Font::Font(const FontFamily* family, REAL emSize, INT style, Unit unit)
    : m_family(family ? family->name() : std::wstring(L"Arial")), m_size(emSize), m_style(style), m_unit(unit) {
    if (!family || emSize <= 0) m_lastStatus = InvalidParameter;
    build();
}

Font::Font(const WCHAR* familyName, REAL emSize, INT style, Unit unit, const void*)
    : m_family(familyName && *familyName ? familyName : L"Arial"), m_size(emSize), m_style(style), m_unit(unit) {
    if (emSize <= 0) m_lastStatus = InvalidParameter;
    build();
}

Font::Font(HDC hdc, HFONT hfont) : Font(hdc, LogFontOf(hfont)) {}

Font::Font(HDC, const LOGFONTW* lf) : m_size(12), m_style(FontStyleRegular), m_unit(UnitPixel) {
    if (!lf) {
        m_family = L"Arial";
        m_lastStatus = InvalidParameter;
        build();
        return;
    }
    GdiFont gf(*lf);
    m_family = std::wstring(lf->lfFaceName[0] ? lf->lfFaceName : L"Arial");
    // Here the spec comes from GdiFont and the public fields are derived from it, the reverse of
    // build(), which is therefore not called. The size is already in pixels, matching m_unit.
    m_spec = gf.spec();
    m_size = REAL(m_spec.emPx);
    m_style = (m_spec.bold ? FontStyleBold : 0) | (m_spec.italic ? FontStyleItalic : 0) |
              (m_spec.underline ? FontStyleUnderline : 0) | (m_spec.strikeout ? FontStyleStrikeout : 0);
}

void Font::build() {
    m_spec.family = TextLayout::ToUtf8(m_family);
    // A size that is zero or negative becomes 1 pixel, so the layout code never receives an empty
    // em.
    m_spec.emPx = m_size > 0 ? m_size * PixelsPer(m_unit) : 1.0;
    m_spec.bold = (m_style & FontStyleBold) != 0;
    m_spec.italic = (m_style & FontStyleItalic) != 0;
    m_spec.underline = (m_style & FontStyleUnderline) != 0;
    m_spec.strikeout = (m_style & FontStyleStrikeout) != 0;
}

Status Font::GetFamily(FontFamily* family) const {
    if (!family) return InvalidParameter;
    *family = FontFamily(m_family.c_str());
    return Ok;
}

// The dpi argument has no effect, as m_spec is already in pixels.
REAL Font::GetHeight(REAL) const { return REAL(TextLayout::Metrics(m_spec).lineSpacing); }

REAL Font::GetHeight(const Graphics*) const { return GetHeight(96.0f); }

}  // namespace Gdiplus
