/*
 * Places the lines of a text once, in the constructor, and then measures or draws them from the
 * stored positions. Each Line is kept in text coordinates, u along the line and v across the
 * lines, whatever the direction of the text. transform maps these coordinates to the box for draw
 * and appendPath, while bounds does the same mapping by hand.
 */
#include "gdiplus/StringLayout.h"

#include <algorithm>
#include <cmath>

namespace Gdiplus {

StringLayout::StringLayout(const std::wstring& text, const FontSpec& font, const RectF& box,
                           const StringFormat* format, TextAntialias aa)
    : m_box(box) {
    const StringFormat* f = format ? format : StringFormat::GenericDefault();
    INT flags = f->GetFormatFlags();
    m_vertical = (flags & StringFormatFlagsDirectionVertical) != 0;
    m_noClip = (flags & StringFormatFlagsNoClip) != 0;
    m_pad = f->typographic() ? 0.0 : font.emPx / 6.0;
    PrefixMode prefix = f->GetHotkeyPrefix() == HotkeyPrefixShow   ? PrefixMode::Show
                        : f->GetHotkeyPrefix() == HotkeyPrefixHide ? PrefixMode::Hide
                                                                   : PrefixMode::None;
    bool trailing = (flags & StringFormatFlagsMeasureTrailingSpaces) != 0;
    double along = m_vertical ? box.Height : box.Width;
    m_across = m_vertical ? box.Width : box.Height;

    m_text = std::make_unique<TextLayout>(font, text, prefix, aa);
    // m_text already exists here, so draw can still read its metrics; with no lines it draws
    // nothing, and bounds is an empty rectangle at the box origin.
    if (text.empty()) return;
    // The lower limit keeps the wrap width positive: a box 3 wide with a padding of 2 would give
    // -1 and uses 1.0 instead.
    if (!(flags & StringFormatFlagsNoWrap) && along > 0) m_text->setWrapWidth(std::max(along - 2 * m_pad, 1.0));

    const FontMetrics& fm = m_text->metrics();
    int n = m_text->lineCount();
    // Keeps whole lines only: 50 across at a spacing of 20 gives 2. The small addend stops
    // rounding error from losing a line that fits exactly.
    if ((flags & StringFormatFlagsLineLimit) && m_across > 0)
        n = std::min(n, static_cast<int>(std::floor(m_across / fm.lineSpacing + 1e-6)));
    double total = n * fm.lineSpacing;
    double v0 = 0;
    // With an unbounded extent m_across is 0, so Center gives -total / 2 and the block is centred
    // on the point. Text taller than the box also gets a negative v0 for Center and Far.
    switch (f->GetLineAlignment()) {
    case StringAlignmentNear: v0 = 0; break;
    case StringAlignmentCenter: v0 = (m_across - total) / 2; break;
    case StringAlignmentFar: v0 = m_across - total; break;
    }
    for (int i = 0; i < n; ++i) {
        double w = m_text->lineWidth(i, trailing);
        double u = m_pad;
        switch (f->GetAlignment()) {
        case StringAlignmentNear: u = m_pad; break;
        case StringAlignmentCenter: u = (along - w) / 2; break;
        case StringAlignmentFar: u = along - m_pad - w; break;
        }
        m_lines.push_back(Line{u, v0 + i * fm.lineSpacing, w});
    }
    m_codepoints = static_cast<int>(text.size());
}

RectF StringLayout::bounds() const {
    if (m_lines.empty()) return RectF(m_box.X, m_box.Y, 0, 0);
    double u0 = 1e300, u1 = -1e300;
    for (const Line& l : m_lines) {
        // Adds the padding back around the text: a near line with u = 2, w = 50 and padding 2
        // reports 0 to 54.
        u0 = std::min(u0, l.u - m_pad);
        u1 = std::max(u1, l.u + l.w + m_pad);
    }
    double spacing = m_text->metrics().lineSpacing;
    double v0 = m_lines.front().v, v1 = m_lines.back().v + spacing;
    if (m_across > 0) {
        v0 = std::max(v0, 0.0);
        v1 = std::min(v1, double(m_across));
        if (v1 < v0) v1 = v0;
    }
    if (!m_vertical) return RectF(REAL(m_box.X + u0), REAL(m_box.Y + v0), REAL(u1 - u0), REAL(v1 - v0));
    // Lines stack leftwards from the right edge: with X = 10, Width = 100 and v from 0 to 20, the
    // result starts at x = 90 and is 20 wide.
    return RectF(REAL(m_box.X + m_box.Width - v1), REAL(m_box.Y + u0), REAL(v1 - v0), REAL(u1 - u0));
}

bool StringLayout::clip(RectF* r) const {
    // On false, r is left untouched.
    if (m_noClip || (m_box.Width <= 0 && m_box.Height <= 0)) return false;
    constexpr REAL kHuge = 1e7f;
    r->X = m_box.Width > 0 ? m_box.X : -kHuge;
    r->Width = m_box.Width > 0 ? m_box.Width : 2 * kHuge;
    r->Y = m_box.Height > 0 ? m_box.Y : -kHuge;
    r->Height = m_box.Height > 0 ? m_box.Height : 2 * kHuge;
    return true;
}

void StringLayout::transform(cairo_t* cr) const {
    if (m_vertical) {
        // From the top right corner, a quarter turn makes u run down and v run left.
        cairo_translate(cr, m_box.X + m_box.Width, m_box.Y);
        cairo_rotate(cr, M_PI / 2);
    } else {
        cairo_translate(cr, m_box.X, m_box.Y);
    }
}

void StringLayout::draw(cairo_t* cr) const {
    cairo_save(cr);
    transform(cr);
    // v is the top of a line, but drawLine is given the baseline, hence the added ascent.
    double ascent = m_text->metrics().ascent;
    for (size_t i = 0; i < m_lines.size(); ++i)
        m_text->drawLine(cr, static_cast<int>(i), m_lines[i].u, m_lines[i].v + ascent);
    cairo_restore(cr);
}

void StringLayout::appendPath(cairo_t* cr) const {
    cairo_save(cr);
    transform(cr);
    double ascent = m_text->metrics().ascent;
    for (size_t i = 0; i < m_lines.size(); ++i)
        m_text->appendLinePath(cr, static_cast<int>(i), m_lines[i].u, m_lines[i].v + ascent);
    // Restoring undoes the transform but keeps the path, so the outlines stay for the caller.
    cairo_restore(cr);
}

}  // namespace Gdiplus
