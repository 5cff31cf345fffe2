#pragma once
// A pen: a width in world units and a colour or a brush to stroke with.

#include "gdiplus/Brush.h"
#include "gdiplus/Color.h"

#include <memory>

namespace Gdiplus {

class Pen {
public:
    Pen(const Color& color, REAL width = 1.0f);
    // Strokes with a copy of `brush` (gradient pens).
    Pen(const Brush* brush, REAL width = 1.0f);
    ~Pen();
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;

    Pen* Clone() const;
    REAL GetWidth() const { return m_width; }
    Status SetWidth(REAL width);
    Status GetColor(Color* color) const;
    Status SetColor(const Color& color);
    Status SetBrush(const Brush* brush);
    Status SetDashStyle(DashStyle style);
    DashStyle GetDashStyle() const { return m_dash; }
    Status SetLineJoin(LineJoin join);
    Status SetStartCap(LineCap cap);
    Status SetEndCap(LineCap cap);
    Status GetLastStatus() const {
        Status s = m_lastStatus;
        m_lastStatus = Ok;
        return s;
    }

    // Sets source, width, dashes and joins on `cr` for a stroke; `smooth`
    // tells whether edges are anti-aliased (thin aliased lines include their
    // end points).
    void applyStroke(cairo_t* cr, bool smooth) const;

private:
    std::unique_ptr<Brush> m_brush;
    REAL m_width;
    DashStyle m_dash = DashStyleSolid;
    LineJoin m_join = LineJoinMiter;
    LineCap m_cap = LineCapFlat;
    mutable Status m_lastStatus = Ok;
};

}  // namespace Gdiplus
