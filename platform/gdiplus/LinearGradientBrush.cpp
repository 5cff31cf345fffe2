#include "gdiplus/LinearGradientBrush.h"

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
    // A unit gradient along x in "t space"; the pattern matrix maps user
    // space to it: t = a x + b y + c, the other axis anything independent.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 1, 0);
    auto stop = [&](double at, const Color& c) {
        cairo_pattern_add_color_stop_rgba(p, at, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0,
                                          c.GetA() / 255.0);
    };
    stop(0, m_c1);
    stop(1, m_c2);
    cairo_matrix_t m;
    // Second row: the direction perpendicular to (a, b).
    cairo_matrix_init(&m, m_a, -m_b, m_b, m_a, m_c, 0);
    cairo_pattern_set_matrix(p, &m);
    switch (m_wrap) {
    case WrapModeTile:
    case WrapModeTileFlipY: cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT); break;
    case WrapModeTileFlipX:
    case WrapModeTileFlipXY: cairo_pattern_set_extend(p, CAIRO_EXTEND_REFLECT); break;
    case WrapModeClamp: cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD); break;
    }
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

}  // namespace Gdiplus
