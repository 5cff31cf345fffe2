/*
 * Draws shapes and images with cairo on the surface of an image or a device context. The
 * constructors bind the surface; after that, each drawing call checks its arguments, opens a cairo
 * state with begin, draws, and closes it with end. Setters, transforms and clips are just stored,
 * and begin applies them afresh, so a change counts from the next call and nothing leaks from one
 * call to another. Shapes pass a path-building callback to fill or stroke, while the DrawImage
 * overloads end in drawImage. Failures are returned and also kept in m_lastStatus.
 */
#include "gdiplus/Graphics.h"

#include "gdi/DeviceContext.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Gdiplus {

Graphics::Graphics(Image* image) {
    // Set before the early return, so the transform calls work on a valid matrix even when there
    // is no target.
    cairo_matrix_init_identity(&m_world);
    if (!image || !image->surface()) {
        // m_cr stays null here, which is what the drawing methods test before they touch cairo.
        m_lastStatus = InvalidParameter;
        return;
    }
    init(image->surface(), 0, 0);
}

Graphics::Graphics(HDC hdc) : m_hdc(hdc) {
    cairo_matrix_init_identity(&m_world);
    if (!hdc || !hdc->surface()) {
        m_lastStatus = InvalidParameter;
        return;
    }
    init(hdc->surface(), hdc->originX(), hdc->originY());
    // The DC's clip stays for the life of this graphics.
    if (hdc->hasClip()) {
        const RECT& c = hdc->clip();
        // Applied outside any cairo_save, so the restore in end() cannot drop it. It is in surface
        // pixels, since the origin is not yet in the cairo matrix.
        cairo_rectangle(m_cr.get(), c.left, c.top, c.right - c.left, c.bottom - c.top);
        cairo_clip(m_cr.get());
    }
    if (hdc->hasExtraClip()) {
        // The rectangles share one path, so the clip is their union; clipping to each in turn
        // would leave their intersection. If every one is empty, the path is empty and nothing can
        // be drawn.
        for (const RECT& r : hdc->extraClip())
            if (r.right > r.left && r.bottom > r.top) cairo_rectangle(m_cr.get(), r.left, r.top, r.right - r.left, r.bottom - r.top);
        cairo_clip(m_cr.get());
    }
}

// Records the origin without applying it; begin adds it to the matrix on each draw.
void Graphics::init(cairo_surface_t* surface, int originX, int originY) {
    m_surface = ShareSurface(surface);
    m_cr = MakeCairo(surface);
    m_originX = originX;
    m_originY = originY;
}

Graphics::~Graphics() {
    // Hands back a DC the caller still holds, so its drawing is marked before the final flush
    // makes the pixels current for other users of the surface.
    if (m_ownHdc) ReleaseHDC(m_ownHdc.get());
    if (m_cr.get()) cairo_surface_flush(m_surface.get());
}

// Returns the DC this graphics was made on, if there is one. Otherwise it creates a DC over the
// same surface once and returns that same one until ReleaseHDC. Null means construction failed.
HDC Graphics::GetHDC() {
    if (!m_cr) return nullptr;
    if (m_hdc) return m_hdc;
    if (m_ownHdc) return m_ownHdc.get();
    // Pending cairo drawing must reach the pixels before other code writes to them.
    cairo_surface_flush(m_surface.get());
    m_ownHdc = std::make_unique<DeviceContext>(m_surface.get());
    m_ownHdc->setMemory(true);  // a bitmap keeps its alpha
    return m_ownHdc.get();
}

void Graphics::ReleaseHDC(HDC hdc) {
    // A DC that GetHDC did not create here, such as the one passed to the constructor, is left
    // alone.
    if (!hdc || hdc != m_ownHdc.get()) return;
    m_ownHdc.reset();
    // Tells cairo the pixels changed behind its back, so it does not go on using cached contents.
    cairo_surface_mark_dirty(m_surface.get());
}

Status Graphics::Flush(FlushIntention) {
    if (m_surface.get()) cairo_surface_flush(m_surface.get());
    return Ok;
}

Status Graphics::SetSmoothingMode(SmoothingMode mode) {
    if (mode == SmoothingModeInvalid) return fail(InvalidParameter);
    m_smoothing = mode;
    return Ok;
}

Status Graphics::SetInterpolationMode(InterpolationMode mode) {
    if (mode == InterpolationModeInvalid) return fail(InvalidParameter);
    m_interpolation = mode;
    return Ok;
}

Status Graphics::SetTextRenderingHint(TextRenderingHint hint) {
    m_textHint = hint;
    return Ok;
}

Status Graphics::SetPixelOffsetMode(PixelOffsetMode mode) {
    if (mode == PixelOffsetModeInvalid) return fail(InvalidParameter);
    m_pixelOffset = mode;
    return Ok;
}

Status Graphics::SetCompositingMode(CompositingMode mode) {
    m_compositing = mode;
    return Ok;
}

Status Graphics::SetCompositingQuality(CompositingQuality quality) {
    m_compositingQuality = quality;
    return Ok;
}

Status Graphics::SetPageUnit(Unit unit) {
    if (unit != UnitPixel && unit != UnitWorld && unit != UnitDisplay) return fail(NotImplemented);
    m_pageUnit = unit;
    return Ok;
}

// The new step acts on coordinates before the existing transform: after a scale of 2, a
// translation of 10 moves drawing by 20 pixels.
Status Graphics::TranslateTransform(REAL dx, REAL dy) {
    cairo_matrix_translate(&m_world, dx, dy);
    return Ok;
}

Status Graphics::ScaleTransform(REAL sx, REAL sy) {
    // A zero factor makes the matrix impossible to invert, which would put the cairo context into
    // a lasting error state in begin.
    if (sx == 0 || sy == 0) return fail(InvalidParameter);
    cairo_matrix_scale(&m_world, sx, sy);
    return Ok;
}

Status Graphics::ResetTransform() {
    cairo_matrix_init_identity(&m_world);
    return Ok;
}

Status Graphics::SetClip(const Rect& rect, CombineMode mode) { return SetClip(RectF(rect), mode); }

Status Graphics::SetClip(const RectF& rect, CombineMode mode) {
    if (mode != CombineModeReplace && mode != CombineModeIntersect) return fail(NotImplemented);
    // Stored in device pixels (relative to the origin) so later transforms
    // do not move it.
    double x1 = rect.X, y1 = rect.Y, x2 = rect.X + rect.Width, y2 = rect.Y + rect.Height;
    // Two opposite corners are enough because the world matrix holds just scales and translations,
    // with no rotation.
    cairo_matrix_transform_point(&m_world, &x1, &y1);
    cairo_matrix_transform_point(&m_world, &x2, &y2);
    // Sorting restores left-top and right-bottom order after a negative scale has swapped the
    // corners.
    double c[4] = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    // With no clip set, an intersection acts as a replacement. Example at scale 2: x = 10, width
    // 20 becomes 20..60, and an earlier clip of 0..50 cuts it to 20..50.
    if (mode == CombineModeIntersect && m_hasClip) {
        c[0] = std::max(c[0], m_clip[0]);
        c[1] = std::max(c[1], m_clip[1]);
        c[2] = std::min(c[2], m_clip[2]);
        c[3] = std::min(c[3], m_clip[3]);
    }
    std::copy(c, c + 4, m_clip);
    m_hasClip = true;
    return Ok;
}

Status Graphics::ResetClip() {
    m_hasClip = false;
    return Ok;
}

Status Graphics::GetClipBounds(RectF* rect) const {
    if (!rect) return fail(InvalidParameter);
    // Reported in the origin-relative pixels of m_clip, with a disjoint intersection given zero
    // size. Without a clip it is the whole surface: an origin of (30, 20) gives a top left of
    // (-30, -20).
    if (m_hasClip) {
        *rect = RectF(REAL(m_clip[0]), REAL(m_clip[1]), REAL(std::max(0.0, m_clip[2] - m_clip[0])),
                      REAL(std::max(0.0, m_clip[3] - m_clip[1])));
    } else if (m_surface.get()) {
        *rect = RectF(REAL(-m_originX), REAL(-m_originY), REAL(cairo_image_surface_get_width(m_surface.get())),
                      REAL(cairo_image_surface_get_height(m_surface.get())));
    } else {
        *rect = RectF();
    }
    return Ok;
}

// True when shapes need a half-pixel shift. Cairo puts pixel centres at .5, so a 1-pixel line at y
// = 5 moves to 5.5 and covers 5..6, exactly row 5.
bool Graphics::halfOffset() const {
    return m_pixelOffset != PixelOffsetModeHalf && m_pixelOffset != PixelOffsetModeHighQuality;
}

// The default and high-speed modes count as not smooth, so shapes have hard edges unless the
// caller asks otherwise.
bool Graphics::smooth() const {
    return m_smoothing == SmoothingModeAntiAlias || m_smoothing == SmoothingModeHighQuality ||
           m_smoothing == SmoothingModeAntiAlias8x8;
}

TextAntialias Graphics::textAntialias() const {
    switch (m_textHint) {
    case TextRenderingHintSingleBitPerPixel:
    case TextRenderingHintSingleBitPerPixelGridFit: return TextAntialias::None;
    case TextRenderingHintClearTypeGridFit: return TextAntialias::Subpixel;
    case TextRenderingHintAntiAlias:
    case TextRenderingHintAntiAliasGridFit:
    case TextRenderingHintSystemDefault:
    // SetTextRenderingHint stores its argument unchecked, so unknown values also end up as gray.
    default: return TextAntialias::Gray;
    }
}

// Opens a saved cairo state for one drawing; every call needs a matching end(). The order matters:
// origin, then clip, then half-pixel shift, then world transform. Requires a non-null m_cr.
cairo_t* Graphics::begin(Kind kind) {
    cairo_save(m_cr.get());
    cairo_identity_matrix(m_cr.get());
    cairo_translate(m_cr.get(), m_originX, m_originY);
    if (m_hasClip) {
        // Done before the world transform because m_clip is already in device pixels; later it
        // would be transformed twice.
        cairo_rectangle(m_cr.get(), m_clip[0], m_clip[1], m_clip[2] - m_clip[0], m_clip[3] - m_clip[1]);
        cairo_clip(m_cr.get());
    }
    cairo_set_operator(m_cr.get(), m_compositing == CompositingModeSourceCopy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    if (kind == Kind::Geometry) {
        cairo_set_antialias(m_cr.get(), smooth() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        // Comes before the world transform, so the shift stays half a device pixel at any scale.
        // Images skip it and sit on pixel edges.
        if (halfOffset()) cairo_translate(m_cr.get(), 0.5, 0.5);
    }
    cairo_transform(m_cr.get(), &m_world);
    return m_cr.get();
}

void Graphics::end() { cairo_restore(m_cr.get()); }

// Shared route for filled shapes. The callback runs after begin, so it gives its points in world
// units.
Status Graphics::fill(const Brush* brush, FillMode mode, const std::function<void(cairo_t*)>& path) {
    if (!m_cr) return fail(InvalidParameter);
    if (!brush) return fail(InvalidParameter);
    cairo_t* cr = begin(Kind::Geometry);
    // The current path is not part of what cairo_save and cairo_restore handle, so leftovers must
    // be cleared by hand.
    cairo_new_path(cr);
    path(cr);
    cairo_set_fill_rule(cr, mode == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    brush->applySource(cr);
    cairo_fill(cr);
    end();
    return Ok;
}

// Counterpart of fill for outlines; the pen also learns whether edges are smoothed.
Status Graphics::stroke(const Pen* pen, const std::function<void(cairo_t*)>& path) {
    if (!m_cr) return fail(InvalidParameter);
    if (!pen) return fail(InvalidParameter);
    cairo_t* cr = begin(Kind::Geometry);
    cairo_new_path(cr);
    path(cr);
    pen->applyStroke(cr, smooth());
    cairo_stroke(cr);
    end();
    return Ok;
}

Status Graphics::Clear(const Color& color) {
    if (!m_cr) return fail(InvalidParameter);
    cairo_t* cr = begin(Kind::Image);
    // Replaces the pixels whatever the compositing mode, so a transparent colour erases instead of
    // leaving them as they were. The clip still applies.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, color.GetR() / 255.0, color.GetG() / 255.0, color.GetB() / 255.0, color.GetA() / 255.0);
    cairo_paint(cr);
    end();
    return Ok;
}

Status Graphics::FillRectangle(const Brush* brush, const RectF& r) {
    // An empty rectangle succeeds without drawing, even with a null brush, because this comes
    // before the check in fill.
    if (r.Width <= 0 || r.Height <= 0) return Ok;
    return fill(brush, FillModeAlternate, [&](cairo_t* cr) { cairo_rectangle(cr, r.X, r.Y, r.Width, r.Height); });
}

Status Graphics::DrawRectangle(const Pen* pen, const RectF& r) {
    return stroke(pen, [&](cairo_t* cr) { cairo_rectangle(cr, r.X, r.Y, r.Width, r.Height); });
}

Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
    return stroke(pen, [&](cairo_t* cr) {
        cairo_move_to(cr, x1, y1);
        cairo_line_to(cr, x2, y2);
    });
}

Status Graphics::DrawLines(const Pen* pen, const PointF* pts, INT count) {
    if (!pts || count < 2) return fail(InvalidParameter);
    return stroke(pen, [&](cairo_t* cr) {
        cairo_move_to(cr, pts[0].X, pts[0].Y);
        for (INT i = 1; i < count; ++i) cairo_line_to(cr, pts[i].X, pts[i].Y);
    });
}

Status Graphics::DrawLines(const Pen* pen, const Point* pts, INT count) {
    if (!pts || count < 2) return fail(InvalidParameter);
    // Converts each point through PointF's constructor from Point. The check above must come
    // first, since the range needs a real pointer and a positive count.
    std::vector<PointF> f(pts, pts + count);
    return DrawLines(pen, f.data(), count);
}

Status Graphics::FillPolygon(const Brush* brush, const PointF* pts, INT count, FillMode mode) {
    if (!pts || count < 3) return fail(InvalidParameter);
    return fill(brush, mode, [&](cairo_t* cr) {
        cairo_move_to(cr, pts[0].X, pts[0].Y);
        for (INT i = 1; i < count; ++i) cairo_line_to(cr, pts[i].X, pts[i].Y);
        // Closes the outline explicitly, so callers need not repeat the first point.
        cairo_close_path(cr);
    });
}

Status Graphics::FillPolygon(const Brush* brush, const Point* pts, INT count, FillMode mode) {
    if (!pts || count < 3) return fail(InvalidParameter);
    std::vector<PointF> f(pts, pts + count);
    return FillPolygon(brush, f.data(), count, mode);
}

Status Graphics::DrawPolygon(const Pen* pen, const PointF* pts, INT count) {
    if (!pts || count < 2) return fail(InvalidParameter);
    return stroke(pen, [&](cairo_t* cr) {
        cairo_move_to(cr, pts[0].X, pts[0].Y);
        for (INT i = 1; i < count; ++i) cairo_line_to(cr, pts[i].X, pts[i].Y);
        // Joins the last point to the first with a line join; without it the outline would stay
        // open, with two caps.
        cairo_close_path(cr);
    });
}

Status Graphics::DrawPolygon(const Pen* pen, const Point* pts, INT count) {
    if (!pts || count < 2) return fail(InvalidParameter);
    std::vector<PointF> f(pts, pts + count);
    return DrawPolygon(pen, f.data(), count);
}

namespace {
// Adds an ellipse as a scaled unit circle: x = 10, w = 20 gives centre 20 and radius 10, so
// 10..30. Width and height must not be zero, as a zero scale is an error in cairo; both callers
// return early for that.
void EllipsePath(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_translate(cr, x + w / 2, y + h / 2);
    cairo_scale(cr, w / 2, h / 2);
    // Keeps the arc from being joined by a line to an earlier current point.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    // Drops the circle's scale but keeps the path, so a later stroke is not stretched by it.
    cairo_restore(cr);
}
}  // namespace

Status Graphics::FillEllipse(const Brush* brush, REAL x, REAL y, REAL w, REAL h) {
    if (w <= 0 || h <= 0) return Ok;
    return fill(brush, FillModeAlternate, [&](cairo_t* cr) { EllipsePath(cr, x, y, w, h); });
}

Status Graphics::DrawEllipse(const Pen* pen, REAL x, REAL y, REAL w, REAL h) {
    if (w <= 0 || h <= 0) return Ok;
    return stroke(pen, [&](cairo_t* cr) { EllipsePath(cr, x, y, w, h); });
}

Status Graphics::FillPath(const Brush* brush, const GraphicsPath* path) {
    // Checked here because the fill mode is read from the path before fill runs.
    if (!path) return fail(InvalidParameter);
    return fill(brush, path->GetFillMode(), [&](cairo_t* cr) { path->appendTo(cr); });
}

Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path) {
    if (!path) return fail(InvalidParameter);
    return stroke(pen, [&](cairo_t* cr) { path->appendTo(cr); });
}

// --- Images ---

Status Graphics::drawImage(Image* image, double dx, double dy, double dw, double dh, double sx, double sy, double sw,
                           double sh, const ImageAttributes* attributes) {
    if (!m_cr || !image || !image->surface()) return fail(InvalidParameter);
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return Ok;
    cairo_surface_t* img = image->surface();
    double iw = image->GetWidth(), ih = image->GetHeight();
    // Keep the part of the source rectangle that lies on the image, and the
    // matching part of the destination.
    double kx = dw / sw, ky = dh / sh;
    // Example: source x = -10, width 50 on a 40-wide image, drawn 100 wide at 0. kx is 2 and the
    // part kept is 0..40, so dx becomes 20 and dw 80; the scale is unchanged.
    double cx0 = std::max(sx, 0.0), cy0 = std::max(sy, 0.0);
    double cx1 = std::min(sx + sw, iw), cy1 = std::min(sy + sh, ih);
    if (cx1 <= cx0 || cy1 <= cy0) return Ok;
    dx += (cx0 - sx) * kx;
    dy += (cy0 - sy) * ky;
    dw = (cx1 - cx0) * kx;
    dh = (cy1 - cy0) * ky;
    sx = cx0, sy = cy0, sw = cx1 - cx0, sh = cy1 - cy0;

    // The source rectangle as its own surface, so smoothing never pulls in
    // pixels from beyond it (neighbouring frames of a strip).
    int ix = int(std::floor(sx)), iy = int(std::floor(sy));
    // Rounded outwards to whole pixels: sx = 2.5 with sw = 4 ends at 6.5, so columns 2 to 6 are
    // copied and iw2 is 5.
    int iw2 = int(std::ceil(sx + sw)) - ix, ih2 = int(std::ceil(sy + sh)) - iy;
    CairoSurfacePtr part = MakeImageSurface(CAIRO_FORMAT_ARGB32, iw2, ih2);
    {
        CairoPtr c = MakeCairo(part.get());
        // Copies pixels with their alpha as they are, without blending.
        cairo_set_operator(c.get(), CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(c.get(), img, -ix, -iy);
        cairo_paint(c.get());
    }
    double alpha = 1.0;
    // When alphaOnly accepts the matrix, its factor is applied at paint time below and this pass
    // over the pixels is skipped. The pass changes the copy, not the caller's image.
    if (attributes && attributes->hasMatrix() && !attributes->alphaOnly(&alpha)) {
        // Direct access to the pixels has to sit between this flush and the mark_dirty below.
        cairo_surface_flush(part.get());
        unsigned char* data = cairo_image_surface_get_data(part.get());
        int stride = cairo_image_surface_get_stride(part.get());
        for (int y = 0; y < ih2; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < iw2; ++x) row[x] = attributes->apply(row[x]);
        }
        cairo_surface_mark_dirty(part.get());
    }

    cairo_t* cr = begin(Kind::Image);
    // Limits painting to the destination, since the copied part may be up to a pixel larger on
    // each side and its edges are extended.
    cairo_rectangle(cr, dx, dy, dw, dh);
    cairo_clip(cr);
    cairo_translate(cr, dx, dy);
    cairo_scale(cr, dw / sw, dh / sh);
    // Puts back the fraction lost by rounding: with sx = 2.5 and ix = 2 the part moves by -0.5, so
    // source 2.5 lands exactly on dx.
    cairo_translate(cr, ix - sx, iy - sy);
    cairo_set_source_surface(cr, part.get(), 0, 0);
    cairo_filter_t filter;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    // Tests the full matrix, so origin, world transform and stretching are all included.
    bool exact = ctm.xx == 1 && ctm.yy == 1 && ctm.xy == 0 && ctm.yx == 0 && ctm.x0 == std::floor(ctm.x0) &&
                 ctm.y0 == std::floor(ctm.y0);
    switch (m_interpolation) {
    case InterpolationModeNearestNeighbor: filter = CAIRO_FILTER_NEAREST; break;
    case InterpolationModeHighQuality:
    case InterpolationModeHighQualityBilinear:
    case InterpolationModeHighQualityBicubic:
    case InterpolationModeBicubic: filter = CAIRO_FILTER_GOOD; break;
    default: filter = CAIRO_FILTER_BILINEAR; break;
    }
    if (exact) filter = CAIRO_FILTER_NEAREST;  // a 1:1 copy on whole pixels
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
    // Samples just past the edge repeat the edge pixel; otherwise a stretched image would fade out
    // at its border.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    if (alpha >= 1.0)
        cairo_paint(cr);
    else
        cairo_paint_with_alpha(cr, alpha);
    end();
    return Ok;
}

Status Graphics::DrawImage(Image* image, INT x, INT y) {
    // Needed before the size is read; drawImage makes its own check too late for that.
    if (!image) return fail(InvalidParameter);
    double w = image->GetWidth(), h = image->GetHeight();
    return drawImage(image, x, y, w, h, 0, 0, w, h, nullptr);
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y) {
    if (!image) return fail(InvalidParameter);
    double w = image->GetWidth(), h = image->GetHeight();
    return drawImage(image, x, y, w, h, 0, 0, w, h, nullptr);
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT w, INT h) {
    if (!image) return fail(InvalidParameter);
    return drawImage(image, x, y, w, h, 0, 0, image->GetWidth(), image->GetHeight(), nullptr);
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y, REAL w, REAL h) {
    if (!image) return fail(InvalidParameter);
    return drawImage(image, x, y, w, h, 0, 0, image->GetWidth(), image->GetHeight(), nullptr);
}

Status Graphics::DrawImage(Image* image, const Rect& d) { return DrawImage(image, d.X, d.Y, d.Width, d.Height); }

Status Graphics::DrawImage(Image* image, const RectF& d) { return DrawImage(image, d.X, d.Y, d.Width, d.Height); }

// The source rectangle is taken as image pixels whatever unit is passed.
Status Graphics::DrawImage(Image* image, const Rect& d, INT sx, INT sy, INT sw, INT sh, Unit,
                           const ImageAttributes* attributes, void*, void*) {
    return drawImage(image, d.X, d.Y, d.Width, d.Height, sx, sy, sw, sh, attributes);
}

Status Graphics::DrawImage(Image* image, const RectF& d, REAL sx, REAL sy, REAL sw, REAL sh, Unit,
                           const ImageAttributes* attributes, void*, void*) {
    return drawImage(image, d.X, d.Y, d.Width, d.Height, sx, sy, sw, sh, attributes);
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT sx, INT sy, INT sw, INT sh, Unit) {
    // The source size serves as the destination size, so the scale is 1 before the world
    // transform.
    return drawImage(image, x, y, sw, sh, sx, sy, sw, sh, nullptr);
}

}  // namespace Gdiplus
