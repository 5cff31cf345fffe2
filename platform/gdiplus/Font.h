#pragma once
// A font: family, em size in a unit (pixels for the system's fonts) and
// style flags (bold 1, italic 2, underline 4, strikeout 8).

#include "gdiplus/FontFamily.h"
#include "gdi/GdiTypes.h"
#include "gdi/TextLayout.h"

namespace Gdiplus {

class Graphics;

class Font {
public:
    Font(const FontFamily* family, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint);
    Font(const WCHAR* familyName, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint,
         const void* collection = nullptr);
    // The font a GDI DC would draw with.
    Font(HDC hdc, HFONT hfont);
    Font(HDC hdc, const LOGFONTW* lf);

    Font* Clone() const { return new Font(*this); }
    REAL GetSize() const { return m_size; }
    INT GetStyle() const { return m_style; }
    Unit GetUnit() const { return m_unit; }
    Status GetFamily(FontFamily* family) const;
    // Line spacing in pixels.
    REAL GetHeight(REAL dpi) const;
    REAL GetHeight(const Graphics* graphics) const;
    BOOL IsAvailable() const { return TRUE; }
    Status GetLastStatus() const {
        Status s = m_lastStatus;
        m_lastStatus = Ok;
        return s;
    }

    // The font in pixels for the text engine.
    const FontSpec& spec() const { return m_spec; }

private:
    Font(const Font&) = default;
    void build();

    std::wstring m_family;
    REAL m_size;
    INT m_style;
    Unit m_unit;
    FontSpec m_spec;
    mutable Status m_lastStatus = Ok;
};

}  // namespace Gdiplus
