#include "gdiplus/LinearGradientBrush.h"

#include "cairo/CairoPtr.h"

#include <algorithm>
#include <cmath>

namespace Gdiplus {

LinearGradientBrush::LinearGradientBrush(const PointF& p1, const PointF& p2, const Color& c1, const Color& c2)
    : m_c1(c1), m_c2(c2) {
    double dx = p2.X - p1.X, dy = p2.Y - p1.Y;
    double len2 = dx * dx + dy * dy;
    if (len2 <= 0) {
        m_lastStatus = OutOfMemory;  // what the system reports for coincident points
        return;
    }
    m_a = dx / len2;
    m_b = dy / len2;
    m_c = -(m_a * p1.X + m_b * p1.Y);
    m_rect = RectF(std::min(p1.X, p2.X), std::min(p1.Y, p2.Y), REAL(std::fabs(dx)), REAL(std::fabs(dy)));
}

LinearGradientBrush::LinearGradientBrush(const Point& p1, const Point& p2, const Color& c1, const Color& c2)
    : LinearGradientBrush(PointF(p1), PointF(p2), c1, c2) {}

LinearGradientBrush::LinearGradientBrush(const RectF& r, const Color& c1, const Color& c2, LinearGradientMode mode)
    : m_rect(r), m_c1(c1), m_c2(c2) {
    if (r.Width <= 0 || r.Height <= 0) {
        m_lastStatus = OutOfMemory;
        return;
    }
    double u = 1.0 / r.Width, v = 1.0 / r.Height;
    switch (mode) {
    case LinearGradientModeHorizontal: m_a = u; break;
    case LinearGradientModeVertical: m_b = v; break;
    case LinearGradientModeForwardDiagonal:
        m_a = u / 2;
        m_b = v / 2;
        break;
    case LinearGradientModeBackwardDiagonal:
        m_a = -u / 2;
        m_b = v / 2;
        break;
    }
    // t = 0 at the rectangle's start corner.
    double x0 = mode == LinearGradientModeBackwardDiagonal ? r.X + r.Width : r.X;
    m_c = -(m_a * x0 + m_b * r.Y);
}

LinearGradientBrush::LinearGradientBrush(const Rect& r, const Color& c1, const Color& c2, LinearGradientMode mode)
    : LinearGradientBrush(RectF(r), c1, c2, mode) {}

Status LinearGradientBrush::SetWrapMode(WrapMode mode) {
    if (mode == WrapModeClamp) return m_lastStatus = InvalidParameter;  // not allowed for gradients
    m_wrap = mode;
    return Ok;
}

Status LinearGradientBrush::SetLinearColors(const Color& c1, const Color& c2) {
    m_c1 = c1;
    m_c2 = c2;
    return Ok;
}

Status LinearGradientBrush::GetLinearColors(Color* colors) const {
    if (!colors) return InvalidParameter;
    colors[0] = m_c1;
    colors[1] = m_c2;
    return Ok;
}

Status LinearGradientBrush::GetRectangle(RectF* rect) const {
    if (!rect) return InvalidParameter;
    *rect = m_rect;
    return Ok;
}

void LinearGradientBrush::applySource(cairo_t* cr) const {
    if (m_a == 0 && m_b == 0) {
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        return;
    }
    // The gradient along x in pattern space, measured in pixels so that the
    // pattern matrix holds a rotation and a translation (exact for the usual
    // axis-aligned gradients) and t lands exactly on 0 and 1 at the end
    // points, where tiling starts over.
    double len = 1.0 / std::sqrt(m_a * m_a + m_b * m_b);
    double ux = m_a * len, uy = m_b * len;
    CairoPatternPtr pattern(cairo_pattern_create_linear(0, 0, len, 0));
    cairo_pattern_t* p = pattern.get();
    auto stop = [&](double at, const Color& c) {
        cairo_pattern_add_color_stop_rgba(p, at, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0,
                                          c.GetA() / 255.0);
    };
    stop(0, m_c1);
    stop(1, m_c2);
    cairo_matrix_t m;
    // x' = ux x + uy y + c len (along the gradient), y' = -uy x + ux y.
    cairo_matrix_init(&m, ux, -uy, uy, ux, m_c * len, 0);
    cairo_pattern_set_matrix(p, &m);
    switch (m_wrap) {
    case WrapModeTile:
    case WrapModeTileFlipY: cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT); break;
    case WrapModeTileFlipX:
    case WrapModeTileFlipXY: cairo_pattern_set_extend(p, CAIRO_EXTEND_REFLECT); break;
    case WrapModeClamp: cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD); break;
    }
    cairo_set_source(cr, p);  // takes its own reference
}

}  // namespace Gdiplus
