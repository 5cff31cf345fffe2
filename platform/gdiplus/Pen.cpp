/*
 * Keeps the settings of a stroke and turns them into cairo state. The setters only store values;
 * nothing reaches cairo until applyStroke writes the source, width, join, cap and dashes to the
 * context. The pen owns its brush, either a copy of the caller's or a SolidBrush made from a
 * colour, so the caller's brush may go away at once.
 */
#include "gdiplus/Pen.h"

#include "gdiplus/SolidBrush.h"

namespace Gdiplus {

Pen::Pen(const Color& color, REAL width) : m_brush(std::make_unique<SolidBrush>(color)), m_width(width) {}

Pen::Pen(const Brush* brush, REAL width) : m_width(width) {
    if (brush) {
        m_brush.reset(brush->Clone());
    } else {
        // applyStroke uses m_brush without a null check, so a null argument still gets a brush;
        // the error waits in m_lastStatus for GetLastStatus.
        m_brush = std::make_unique<SolidBrush>(Color());
        m_lastStatus = InvalidParameter;
    }
}

Pen::~Pen() = default;

Pen* Pen::Clone() const {
    // This constructor clones the brush, so the two pens share nothing. The caller owns the
    // result, and a pending error status is not carried over.
    auto* p = new Pen(m_brush.get(), m_width);
    p->m_dash = m_dash;
    p->m_join = m_join;
    p->m_cap = m_cap;
    return p;
}

Status Pen::SetWidth(REAL width) {
    m_width = width;
    return Ok;
}

Status Pen::GetColor(Color* color) const {
    // Only a solid brush has one colour to report; a pen with another kind of brush gets
    // InvalidParameter.
    auto* solid = dynamic_cast<const SolidBrush*>(m_brush.get());
    if (!color || !solid) return m_lastStatus = InvalidParameter;
    return solid->GetColor(color);
}

Status Pen::SetColor(const Color& color) {
    m_brush = std::make_unique<SolidBrush>(color);
    return Ok;
}

Status Pen::SetBrush(const Brush* brush) {
    if (!brush) return m_lastStatus = InvalidParameter;
    m_brush.reset(brush->Clone());
    return Ok;
}

Status Pen::SetDashStyle(DashStyle style) {
    m_dash = style;
    return Ok;
}

Status Pen::SetLineJoin(LineJoin join) {
    m_join = join;
    return Ok;
}

Status Pen::SetStartCap(LineCap cap) {
    m_cap = cap;
    return Ok;
}

Status Pen::SetEndCap(LineCap cap) {
    m_cap = cap;
    return Ok;
}

void Pen::applyStroke(cairo_t* cr, bool smooth) const {
    m_brush->applySource(cr);
    double w = m_width > 0 ? m_width : 1.0;
    // A width of 0.5 stays 0.5 when smooth but becomes 1.0 here.
    if (!smooth && w < 1.0) w = 1.0;  // aliased lines are at least one pixel wide
    cairo_set_line_width(cr, w);
    switch (m_join) {
    case LineJoinMiter: cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER); break;
    case LineJoinBevel: cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL); break;
    case LineJoinRound: cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND); break;
    }
    cairo_line_cap_t cap = m_cap == LineCapRound    ? CAIRO_LINE_CAP_ROUND
                           : m_cap == LineCapSquare ? CAIRO_LINE_CAP_SQUARE
                                                    : CAIRO_LINE_CAP_BUTT;
    // A square cap adds half the width at each end: a line from 0 to 10 with w = 1 covers -0.5 to
    // 10.5.
    if (!smooth && w <= 1.0 && cap == CAIRO_LINE_CAP_BUTT) cap = CAIRO_LINE_CAP_SQUARE;
    cairo_set_line_cap(cr, cap);
    double dashes[4];
    int n = 0;
    // Dash lengths scale with the adjusted width: w = 2 gives DashStyleDash 6 on, 2 off.
    switch (m_dash) {
    case DashStyleSolid: break;
    case DashStyleDash: dashes[0] = 3 * w, dashes[1] = w, n = 2; break;
    case DashStyleDot: dashes[0] = w, dashes[1] = w, n = 2; break;
    case DashStyleDashDot: dashes[0] = 3 * w, dashes[1] = w, dashes[2] = w, dashes[3] = w, n = 4; break;
    case DashStyleDashDotDot: dashes[0] = 3 * w, dashes[1] = w, dashes[2] = w, dashes[3] = w, n = 4; break;
    }
    // For a solid pen n is 0, which turns dashing off and clears a pattern set on the context
    // before.
    cairo_set_dash(cr, dashes, n, 0);
}

}  // namespace Gdiplus
