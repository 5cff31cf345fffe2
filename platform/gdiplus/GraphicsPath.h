#pragma once
// A path of figures (lines, rectangles, ellipses, polygons, text outlines)
// in world units, filled with the alternate (even-odd) or winding rule.

#include "gdiplus/FontFamily.h"
#include "gdiplus/GdiplusTypes.h"
#include "gdiplus/StringFormat.h"

#include <cairo.h>

#include <vector>

namespace Gdiplus {

class Pen;

class GraphicsPath {
public:
    explicit GraphicsPath(FillMode mode = FillModeAlternate) : m_fillMode(mode) {}

    GraphicsPath* Clone() const { return new GraphicsPath(*this); }
    Status Reset();
    Status SetFillMode(FillMode mode) {
        m_fillMode = mode;
        return Ok;
    }
    FillMode GetFillMode() const { return m_fillMode; }
    Status StartFigure();
    Status CloseFigure();

    Status AddLine(REAL x1, REAL y1, REAL x2, REAL y2);
    Status AddLine(const PointF& a, const PointF& b) { return AddLine(a.X, a.Y, b.X, b.Y); }
    Status AddLines(const PointF* pts, INT count);
    Status AddRectangle(const RectF& r);
    Status AddRectangle(const Rect& r) { return AddRectangle(RectF(r)); }
    Status AddEllipse(REAL x, REAL y, REAL w, REAL h);
    Status AddEllipse(const RectF& r) { return AddEllipse(r.X, r.Y, r.Width, r.Height); }
    Status AddPolygon(const PointF* pts, INT count);
    Status AddPolygon(const Point* pts, INT count);
    // Text outlines laid out as DrawString lays them out; emSize in world
    // units (pixels).
    Status AddString(const WCHAR* text, INT length, const FontFamily* family, INT style, REAL emSize,
                     const RectF& layout, const StringFormat* format);
    Status AddString(const WCHAR* text, INT length, const FontFamily* family, INT style, REAL emSize,
                     const Rect& layout, const StringFormat* format);
    Status AddString(const WCHAR* text, INT length, const FontFamily* family, INT style, REAL emSize,
                     const PointF& origin, const StringFormat* format);

    // The smallest rectangle holding the path (the pen's width is not
    // added).
    Status GetBounds(RectF* bounds, const void* matrix = nullptr, const Pen* pen = nullptr) const;
    Status GetBounds(Rect* bounds, const void* matrix = nullptr, const Pen* pen = nullptr) const;
    INT GetPointCount() const;
    Status GetLastStatus() const { return Ok; }

    // Appends the figures to the cairo path (user space = world space).
    void appendTo(cairo_t* cr) const;

private:
    // Runs `add` on a scratch context holding the path so far and keeps the
    // result.
    template <class F>
    void edit(F add);

    std::vector<cairo_path_data_t> m_data;
    FillMode m_fillMode;
    bool m_figureOpen = false;
};

}  // namespace Gdiplus
