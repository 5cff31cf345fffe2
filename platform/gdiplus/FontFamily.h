#pragma once
// A font family by name. Any name is accepted; fontconfig picks the face
// ("Arial" gives the metric-compatible Liberation Sans).

#include "gdiplus/GdiplusTypes.h"

#include <string>

namespace Gdiplus {

class FontFamily {
public:
    FontFamily() : m_name(L"Arial") {}
    explicit FontFamily(const WCHAR* name, const void* collection = nullptr);

    static const FontFamily* GenericSansSerif();
    static const FontFamily* GenericSerif();
    static const FontFamily* GenericMonospace();

    Status GetFamilyName(WCHAR* name, LANGID language = 0) const;  // name: 32 characters
    BOOL IsAvailable() const { return TRUE; }
    Status GetLastStatus() const { return Ok; }
    FontFamily* Clone() const { return new FontFamily(m_name.c_str()); }

    // Design metrics on a 2048-unit em.
    uint16_t GetEmHeight(INT style) const;
    uint16_t GetCellAscent(INT style) const;
    uint16_t GetCellDescent(INT style) const;
    uint16_t GetLineSpacing(INT style) const;

    const std::wstring& name() const { return m_name; }

private:
    std::wstring m_name;
};

}  // namespace Gdiplus
