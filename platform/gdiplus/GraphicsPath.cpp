/*
 * Keeps a path as a flat array of cairo path elements and lets cairo do the geometry. Shapes are
 * added through edit, which replays the stored elements on a throwaway context, appends the new
 * shape and copies the whole path back; appendTo does that replay and also serves GetBounds.
 * m_figureOpen decides whether the next line joins the previous one or starts a new figure:
 * AddLine and AddLines set it, while closed shapes, text, StartFigure, CloseFigure and Reset clear
 * it.
 */
#include "gdiplus/GraphicsPath.h"

#include "cairo/CairoPtr.h"
#include "gdiplus/StringLayout.h"

#include <cmath>

namespace Gdiplus {

void GraphicsPath::appendTo(cairo_t* cr) const {
    if (m_data.empty()) return;
    cairo_path_t path;
    path.status = CAIRO_STATUS_SUCCESS;
    // The cast is needed because cairo_path_t has a non-const pointer; cairo_append_path just
    // reads the elements, which m_data keeps owning.
    path.data = const_cast<cairo_path_data_t*>(m_data.data());
    path.num_data = static_cast<int>(m_data.size());
    cairo_append_path(cr, &path);
}

template <class F>
void GraphicsPath::edit(F add) {
    CairoSurfacePtr s = MakeImageSurface(CAIRO_FORMAT_A8, 1, 1);
    CairoPtr cr = MakeCairo(s.get());
    // The replay must come before add: it also restores cairo's current point, from which
    // cairo_line_to and cairo_close_path continue.
    appendTo(cr.get());
    add(cr.get());
    CairoPathPtr p(cairo_copy_path(cr.get()));
    // The copy already includes the replayed elements, so it replaces m_data instead of being
    // appended to it. Each edit therefore costs time in proportion to the whole path.
    m_data.assign(p->data, p->data + p->num_data);
}

Status GraphicsPath::Reset() {
    m_data.clear();
    m_figureOpen = false;
    m_fillMode = FillModeAlternate;
    return Ok;
}

Status GraphicsPath::StartFigure() {
    m_figureOpen = false;
    return Ok;
}

Status GraphicsPath::CloseFigure() {
    // After closing, cairo's current point is the figure's start; clearing the flag makes the next
    // line begin with a move instead of continuing from there.
    if (m_figureOpen) edit([](cairo_t* cr) { cairo_close_path(cr); });
    m_figureOpen = false;
    return Ok;
}

// With a figure open, (x1, y1) is reached by a connecting line from the last point; otherwise it
// starts a new figure.
Status GraphicsPath::AddLine(REAL x1, REAL y1, REAL x2, REAL y2) {
    bool open = m_figureOpen;
    edit([&](cairo_t* cr) {
        if (open)
            cairo_line_to(cr, x1, y1);
        else
            cairo_move_to(cr, x1, y1);
        cairo_line_to(cr, x2, y2);
    });
    m_figureOpen = true;
    return Ok;
}

Status GraphicsPath::AddLines(const PointF* pts, INT count) {
    if (!pts || count < 2) return InvalidParameter;
    bool open = m_figureOpen;
    edit([&](cairo_t* cr) {
        if (open)
            cairo_line_to(cr, pts[0].X, pts[0].Y);
        else
            cairo_move_to(cr, pts[0].X, pts[0].Y);
        for (INT i = 1; i < count; ++i) cairo_line_to(cr, pts[i].X, pts[i].Y);
    });
    m_figureOpen = true;
    return Ok;
}

Status GraphicsPath::AddRectangle(const RectF& r) {
    edit([&](cairo_t* cr) { cairo_rectangle(cr, r.X, r.Y, r.Width, r.Height); });
    m_figureOpen = false;
    return Ok;
}

Status GraphicsPath::AddEllipse(REAL x, REAL y, REAL w, REAL h) {
    if (w <= 0 || h <= 0) return InvalidParameter;
    edit([&](cairo_t* cr) {
        // Drops the current point; otherwise cairo_arc would draw a line from the previous figure
        // to the start of the arc.
        cairo_new_sub_path(cr);
        cairo_save(cr);
        // A unit circle is stretched to the box: x = 10 and w = 20 put the centre at 20 and the
        // sides at 10 and 30. Zero sizes are refused above because a zero scale cannot be inverted
        // and would put the context in an error state.
        cairo_translate(cr, x + w / 2.0, y + h / 2.0);
        cairo_scale(cr, w / 2.0, h / 2.0);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        // Points are transformed as they are added, so restoring the matrix leaves the ellipse as
        // it is and returns the context to world units.
        cairo_restore(cr);
        cairo_close_path(cr);
    });
    m_figureOpen = false;
    return Ok;
}

Status GraphicsPath::AddPolygon(const PointF* pts, INT count) {
    if (!pts || count < 3) return InvalidParameter;
    edit([&](cairo_t* cr) {
        cairo_move_to(cr, pts[0].X, pts[0].Y);
        for (INT i = 1; i < count; ++i) cairo_line_to(cr, pts[i].X, pts[i].Y);
        cairo_close_path(cr);
    });
    m_figureOpen = false;
    return Ok;
}

Status GraphicsPath::AddPolygon(const Point* pts, INT count) {
    if (!pts || count < 3) return InvalidParameter;
    std::vector<PointF> f(pts, pts + count);
    return AddPolygon(f.data(), count);
}

Status GraphicsPath::AddString(const WCHAR* text, INT length, const FontFamily* family, INT style, REAL emSize,
                               const RectF& layout, const StringFormat* format) {
    if (!text || !family || emSize <= 0) return InvalidParameter;
    // A negative length means the text ends at its terminating NUL; otherwise exactly length
    // characters are read.
    std::wstring s = length < 0 ? std::wstring(text) : std::wstring(text, static_cast<size_t>(length));
    FontSpec spec;
    spec.family = TextLayout::ToUtf8(family->name());
    spec.emPx = emSize;
    spec.bold = (style & FontStyleBold) != 0;
    spec.italic = (style & FontStyleItalic) != 0;
    spec.underline = (style & FontStyleUnderline) != 0;
    spec.strikeout = (style & FontStyleStrikeout) != 0;
    StringLayout sl(s, spec, layout, format, TextAntialias::Gray);
    edit([&](cairo_t* cr) {
        cairo_new_sub_path(cr);
        sl.appendPath(cr);
    });
    m_figureOpen = false;
    return Ok;
}

Status GraphicsPath::AddString(const WCHAR* text, INT length, const FontFamily* family, INT style, REAL emSize,
                               const Rect& layout, const StringFormat* format) {
    return AddString(text, length, family, style, emSize, RectF(layout), format);
}

Status GraphicsPath::AddString(const WCHAR* text, INT length, const FontFamily* family, INT style, REAL emSize,
                               const PointF& origin, const StringFormat* format) {
    return AddString(text, length, family, style, emSize, RectF(origin.X, origin.Y, 0, 0), format);
}

Status GraphicsPath::GetBounds(RectF* bounds, const void*, const Pen*) const {
    if (!bounds) return InvalidParameter;
    if (m_data.empty()) {
        *bounds = RectF();
        return Ok;
    }
    // The 1 x 1 size does not limit the result, as cairo_path_extents ignores the surface size and
    // the clip.
    CairoSurfacePtr s = MakeImageSurface(CAIRO_FORMAT_A8, 1, 1);
    CairoPtr cr = MakeCairo(s.get());
    appendTo(cr.get());
    double x1, y1, x2, y2;
    cairo_path_extents(cr.get(), &x1, &y1, &x2, &y2);
    *bounds = RectF(REAL(x1), REAL(y1), REAL(x2 - x1), REAL(y2 - y1));
    return Ok;
}

Status GraphicsPath::GetBounds(Rect* bounds, const void* matrix, const Pen* pen) const {
    if (!bounds) return InvalidParameter;
    RectF f;
    Status st = GetBounds(&f, matrix, pen);
    // Rounds outwards so that the integer rectangle covers the exact one: X = 1.5 with Width = 2
    // spans 1.5 to 3.5 and becomes X = 1, Width = 3.
    int x0 = int(std::floor(f.X)), y0 = int(std::floor(f.Y));
    *bounds = Rect(x0, y0, int(std::ceil(f.X + f.Width)) - x0, int(std::ceil(f.Y + f.Height)) - y0);
    return st;
}

INT GraphicsPath::GetPointCount() const {
    INT n = 0;
    // header.length counts the header plus its points, so the step lands on the next header. One
    // line on an empty path is a move and a line of two entries each: i goes 0, 2, 4 and the count
    // is 2.
    for (size_t i = 0; i < m_data.size(); i += static_cast<size_t>(m_data[i].header.length)) {
        switch (m_data[i].header.type) {
        case CAIRO_PATH_MOVE_TO:
        case CAIRO_PATH_LINE_TO: n += 1; break;
        case CAIRO_PATH_CURVE_TO: n += 3; break;
        case CAIRO_PATH_CLOSE_PATH: break;
        }
    }
    return n;
}

}  // namespace Gdiplus
