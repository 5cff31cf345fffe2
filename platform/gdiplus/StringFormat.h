#pragma once
// How a text is laid out in its box: horizontal alignment along the line
// (Alignment), placement of the lines across (LineAlignment), flags
// (vertical text, no wrap, trailing spaces, no clip, ...) and '&' handling.

#include "gdiplus/GdiplusTypes.h"

namespace Gdiplus {

class StringFormat {
public:
    explicit StringFormat(INT flags = 0, LANGID language = 0) : m_flags(flags) { (void)language; }
    explicit StringFormat(const StringFormat* other) {
        if (other) *this = *other;
    }

    // Near/near, wrapping, 1/6 em padding at both ends of each line.
    static const StringFormat* GenericDefault();
    // No padding, no clipping, whole lines only.
    static const StringFormat* GenericTypographic();

    StringFormat* Clone() const { return new StringFormat(this); }
    Status SetAlignment(StringAlignment a) {
        m_align = a;
        return Ok;
    }
    StringAlignment GetAlignment() const { return m_align; }
    Status SetLineAlignment(StringAlignment a) {
        m_lineAlign = a;
        return Ok;
    }
    StringAlignment GetLineAlignment() const { return m_lineAlign; }
    Status SetFormatFlags(INT flags) {
        m_flags = flags;
        return Ok;
    }
    INT GetFormatFlags() const { return m_flags; }
    Status SetHotkeyPrefix(HotkeyPrefix p) {
        m_hotkey = p;
        return Ok;
    }
    HotkeyPrefix GetHotkeyPrefix() const { return m_hotkey; }
    Status SetTrimming(StringTrimming t) {
        m_trimming = t;
        return Ok;
    }
    StringTrimming GetTrimming() const { return m_trimming; }
    Status GetLastStatus() const { return Ok; }

    bool typographic() const { return m_typographic; }

private:
    INT m_flags = 0;
    StringAlignment m_align = StringAlignmentNear;
    StringAlignment m_lineAlign = StringAlignmentNear;
    HotkeyPrefix m_hotkey = HotkeyPrefixNone;
    StringTrimming m_trimming = StringTrimmingCharacter;
    bool m_typographic = false;
};

}  // namespace Gdiplus
