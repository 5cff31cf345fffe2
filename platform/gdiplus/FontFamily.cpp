/*
 * Answers font family queries by measuring the named family through TextLayout at an em of 2048
 * pixels. One pixel then equals one design unit, so ascent, descent and line spacing can be
 * compared directly with GetEmHeight.
 */
#include "gdiplus/FontFamily.h"

#include "gdi/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace Gdiplus {

namespace {

// Used both as the measuring size and as the reported em height; the two must stay equal or the
// ratios callers compute go wrong.
constexpr double kEm = 2048.0;

FontMetrics DesignMetrics(const std::wstring& name, INT style) {
    FontSpec spec;
    spec.family = TextLayout::ToUtf8(name);
    spec.bold = (style & FontStyleBold) != 0;
    spec.italic = (style & FontStyleItalic) != 0;
    spec.emPx = kEm;
    return TextLayout::Metrics(spec);
}

}  // namespace

FontFamily::FontFamily(const WCHAR* name, const void*) : m_name(name && *name ? name : L"Arial") {}

const FontFamily* FontFamily::GenericSansSerif() {
    // A shared static object, so callers must not delete the returned pointer.
    static const FontFamily f(L"Arial");
    return &f;
}

const FontFamily* FontFamily::GenericSerif() {
    static const FontFamily f(L"Times New Roman");
    return &f;
}

const FontFamily* FontFamily::GenericMonospace() {
    static const FontFamily f(L"Courier New");
    return &f;
}

Status FontFamily::GetFamilyName(WCHAR* name, LANGID) const {
    if (!name) return InvalidParameter;
    // Longer names are cut to 31 characters plus the terminator, so the caller's buffer needs room
    // for up to 32.
    size_t n = std::min<size_t>(m_name.size(), 31);
    m_name.copy(name, n);
    name[n] = 0;
    return Ok;
}

uint16_t FontFamily::GetEmHeight(INT) const { return uint16_t(kEm); }

uint16_t FontFamily::GetCellAscent(INT style) const {
    return uint16_t(std::lround(DesignMetrics(m_name, style).ascent));
}

uint16_t FontFamily::GetCellDescent(INT style) const {
    return uint16_t(std::lround(DesignMetrics(m_name, style).descent));
}

uint16_t FontFamily::GetLineSpacing(INT style) const {
    return uint16_t(std::lround(DesignMetrics(m_name, style).lineSpacing));
}

}  // namespace Gdiplus
