#pragma once
// A two-colour linear gradient. The first colour is at the first point, the
// second at the second point; beyond them the gradient repeats (WrapModeTile,
// the default), mirrors (the flip modes) or keeps its end colours (clamp).

#include "gdiplus/Brush.h"
#include "gdiplus/Color.h"

namespace Gdiplus {

class LinearGradientBrush : public Brush {
public:
    LinearGradientBrush(const PointF& p1, const PointF& p2, const Color& c1, const Color& c2);
    LinearGradientBrush(const Point& p1, const Point& p2, const Color& c1, const Color& c2);
    // Across the rectangle: left to right, top to bottom, or corner to corner
    // (the diagonal modes keep the colour constant along the other diagonal).
    LinearGradientBrush(const RectF& rect, const Color& c1, const Color& c2, LinearGradientMode mode);
    LinearGradientBrush(const Rect& rect, const Color& c1, const Color& c2, LinearGradientMode mode);

    Brush* Clone() const override { return new LinearGradientBrush(*this); }
    Status SetWrapMode(WrapMode mode);
    WrapMode GetWrapMode() const { return m_wrap; }
    Status SetLinearColors(const Color& c1, const Color& c2);
    Status GetLinearColors(Color* colors) const;
    Status GetRectangle(RectF* rect) const;

    void applySource(cairo_t* cr) const override;

private:
    RectF m_rect;  // the rectangle the gradient spans
    Color m_c1;
    Color m_c2;
    WrapMode m_wrap = WrapModeTile;
    // The gradient as an affine map from world space to t (0 at the start,
    // 1 at the end): t = a * x + b * y + c.
    double m_a = 0;
    double m_b = 0;
    double m_c = 0;
};

}  // namespace Gdiplus
