#pragma once
// Lays a text out the way the string drawing calls do (internal): lines
// wrapped to the box less 1/6 em of padding at each end (none for the
// typographic format), baselines one font line spacing apart, lines aligned
// along (Alignment) and the block placed across (LineAlignment); vertical
// text runs top to bottom with lines stacked right to left. Shared by
// DrawString, MeasureString and GraphicsPath::AddString.

#include "gdi/TextLayout.h"
#include "gdiplus/GdiplusTypes.h"
#include "gdiplus/StringFormat.h"

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

namespace Gdiplus {

class StringLayout {
public:
    // `box` in world units; a zero width or height leaves that direction
    // unbounded (both zero: the text hangs from a point).
    StringLayout(const std::wstring& text, const FontSpec& font, const RectF& box, const StringFormat* format,
                 TextAntialias aa);

    bool empty() const { return m_lines.empty(); }
    // What MeasureString reports.
    RectF bounds() const;
    int linesFitted() const { return static_cast<int>(m_lines.size()); }
    int codepointsFitted() const { return m_codepoints; }
    // The clip DrawString applies: false when it draws unclipped. Unbounded
    // directions get a huge extent.
    bool clip(RectF* r) const;

    // Draws with the current source.
    void draw(cairo_t* cr) const;
    // Appends the glyph outlines to the current path.
    void appendPath(cairo_t* cr) const;

private:
    void transform(cairo_t* cr) const;

    struct Line {
        double u;  // start along the line direction
        double v;  // top across the lines
        double w;  // measured width
    };
    std::unique_ptr<TextLayout> m_text;
    RectF m_box;
    bool m_vertical = false;
    bool m_noClip = false;
    double m_pad = 0;
    double m_across = 0;  // box extent across the lines (0: unbounded)
    std::vector<Line> m_lines;
    int m_codepoints = 0;
};

}  // namespace Gdiplus
