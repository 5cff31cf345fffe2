#pragma once
// Where each caret position of a single-line text falls when the text is
// drawn with TextOutW in a given GDI font: the x offset of every character
// boundary, measured in one shaping pass and kept until the text or the
// font changes. UI thread only.

#include "WinTypes.h"
#include "gdi/TextLayout.h"

#include <string>
#include <vector>

namespace ktwin {

class EditTextMetrics {
public:
    // Measures `text` in `font` (null: the system font) unless that was
    // the last text and font measured.
    void Measure(HFONT font, const std::wstring& text);

    // Pixels from the text's left end to the boundary before character
    // `index` (0 to the length; clamped).
    int X(int index) const;
    // Width of the whole text.
    int Width() const { return X(static_cast<int>(m_x.size()) - 1); }
    // The character boundary nearest to `x` (pixels from the text's left end).
    int IndexAt(int x) const;
    // Height of a line (the font's cell height).
    int LineHeight() const { return m_lineHeight; }

private:
    bool m_valid = false;
    FontSpec m_spec;
    std::wstring m_text;
    std::vector<double> m_x{0.0};  // one entry per boundary: length + 1
    int m_lineHeight = 16;
};

}  // namespace ktwin
