// String drawing and measuring.
#include "gdiplus/Graphics.h"
#include "gdiplus/StringLayout.h"

namespace Gdiplus {

namespace {
// A negative len requires NUL-terminated text; otherwise exactly len characters are taken, so text
// must hold that many.
std::wstring TextOf(const WCHAR* text, INT len) {
    return len < 0 ? std::wstring(text) : std::wstring(text, static_cast<size_t>(len));
}
}  // namespace

// Lays the text out first and touches the context afterwards. A layout with nothing to draw
// returns Ok before begin, so begin and end stay paired.
Status Graphics::DrawString(const WCHAR* text, INT len, const Font* font, const RectF& layout,
                            const StringFormat* format, const Brush* brush) {
    if (!m_cr) return fail(InvalidParameter);
    if (!text || !font || !brush) return fail(InvalidParameter);
    StringLayout sl(TextOf(text, len), font->spec(), layout, format, textAntialias());
    if (sl.empty()) return Ok;
    cairo_t* cr = begin(Kind::Text);
    RectF clip;
    // The clip is set before the half-pixel shift below, so it stays in the layout's own
    // coordinates.
    if (sl.clip(&clip)) {
        cairo_rectangle(cr, clip.X, clip.Y, clip.Width, clip.Height);
        cairo_clip(cr);
    }
    // The brush is placed like it is for shapes, so a gradient lines up with
    // the same gradient filling a rectangle.
    double h = halfOffset() ? 0.5 : 0.0;
    cairo_translate(cr, h, h);
    brush->applySource(cr);
    // cairo fixes a source to the matrix in force when it is set. Shifting back afterwards moves
    // the text to its unshifted place while the brush keeps its offset.
    cairo_translate(cr, -h, -h);
    sl.draw(cr);
    end();
    return Ok;
}

Status Graphics::DrawString(const WCHAR* text, INT len, const Font* font, const PointF& origin,
                            const StringFormat* format, const Brush* brush) {
    return DrawString(text, len, font, RectF(origin.X, origin.Y, 0, 0), format, brush);
}

// Uses the same layout inputs as DrawString, so measured and drawn text agree on line breaks. It
// needs no cairo context, and either count pointer may be null.
Status Graphics::MeasureString(const WCHAR* text, INT len, const Font* font, const RectF& layout,
                               const StringFormat* format, RectF* bounds, INT* codepointsFitted,
                               INT* linesFilled) const {
    if (!text || !font || !bounds) return fail(InvalidParameter);
    StringLayout sl(TextOf(text, len), font->spec(), layout, format, textAntialias());
    *bounds = sl.bounds();
    if (codepointsFitted) *codepointsFitted = sl.codepointsFitted();
    if (linesFilled) *linesFilled = sl.linesFitted();
    return Ok;
}

Status Graphics::MeasureString(const WCHAR* text, INT len, const Font* font, const PointF& origin,
                               const StringFormat* format, RectF* bounds) const {
    return MeasureString(text, len, font, RectF(origin.X, origin.Y, 0, 0), format, bounds);
}

Status Graphics::MeasureString(const WCHAR* text, INT len, const Font* font, const SizeF& layoutSize,
                               const StringFormat* format, SizeF* size, INT* codepointsFitted,
                               INT* linesFilled) const {
    if (!size) return fail(InvalidParameter);
    RectF b;
    // Measured from the origin because the position is dropped and just the width and height are
    // returned.
    Status s = MeasureString(text, len, font, RectF(0, 0, layoutSize.Width, layoutSize.Height), format, &b,
                             codepointsFitted, linesFilled);
    *size = SizeF(b.Width, b.Height);
    return s;
}

}  // namespace Gdiplus
