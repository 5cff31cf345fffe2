#pragma once
// A drawing surface: a Bitmap or a GDI device context. Pixels are
// premultiplied ARGB; drawing composites source-over unless the compositing
// mode says source-copy.
//
// Pixel geometry follows the default pixel offset: a pixel's centre sits at
// integer coordinates, so a 1-pixel pen along y = 5 covers exactly row 5
// (with or without anti-aliasing), DrawRectangle(x, y, w, h) covers w + 1
// columns and h + 1 rows, and an anti-aliased fill of an integer rectangle
// has half-covered edges. PixelOffsetModeHalf / HighQuality put pixel
// centres at half coordinates instead. Images are placed on pixel edges:
// drawing an image at its own size at integer coordinates copies it exactly.
// UI thread only.

#include "gdiplus/Brush.h"
#include "gdiplus/Color.h"
#include "gdiplus/Font.h"
#include "gdiplus/GraphicsPath.h"
#include "gdiplus/Image.h"
#include "gdiplus/ImageAttributes.h"
#include "gdiplus/Pen.h"
#include "gdiplus/StringFormat.h"

#include "cairo/CairoPtr.h"

#include <functional>
#include <memory>
#include <string>

namespace Gdiplus {

class Graphics {
public:
    explicit Graphics(Image* image);
    // Draws where the DC draws (its target, origin and clip at this moment).
    explicit Graphics(HDC hdc);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    static Graphics* FromImage(Image* image) { return new Graphics(image); }
    static Graphics* FromHDC(HDC hdc) { return new Graphics(hdc); }

    Status GetLastStatus() const {
        Status s = m_lastStatus;
        m_lastStatus = Ok;
        return s;
    }
    // A GDI DC drawing into the same pixels (GDI text on a bitmap); give it
    // back with ReleaseHDC before drawing here again.
    HDC GetHDC();
    void ReleaseHDC(HDC hdc);
    Status Flush(FlushIntention intention = FlushIntentionFlush);

    // --- Settings ---
    Status SetSmoothingMode(SmoothingMode mode);
    SmoothingMode GetSmoothingMode() const { return m_smoothing; }
    Status SetInterpolationMode(InterpolationMode mode);
    InterpolationMode GetInterpolationMode() const { return m_interpolation; }
    Status SetTextRenderingHint(TextRenderingHint hint);
    TextRenderingHint GetTextRenderingHint() const { return m_textHint; }
    Status SetPixelOffsetMode(PixelOffsetMode mode);
    PixelOffsetMode GetPixelOffsetMode() const { return m_pixelOffset; }
    Status SetCompositingMode(CompositingMode mode);
    CompositingMode GetCompositingMode() const { return m_compositing; }
    Status SetCompositingQuality(CompositingQuality quality);
    CompositingQuality GetCompositingQuality() const { return m_compositingQuality; }
    // Pixel, world and display units (all pixels here).
    Status SetPageUnit(Unit unit);
    Unit GetPageUnit() const { return m_pageUnit; }
    Status TranslateTransform(REAL dx, REAL dy);
    Status ScaleTransform(REAL sx, REAL sy);
    Status ResetTransform();

    // --- Clipping (rectangles in world units at the time of the call) ---
    Status SetClip(const Rect& rect, CombineMode mode = CombineModeReplace);
    Status SetClip(const RectF& rect, CombineMode mode = CombineModeReplace);
    Status IntersectClip(const Rect& rect) { return SetClip(rect, CombineModeIntersect); }
    Status IntersectClip(const RectF& rect) { return SetClip(rect, CombineModeIntersect); }
    Status ResetClip();
    Status GetClipBounds(RectF* rect) const;

    // --- Shapes ---
    Status Clear(const Color& color);
    Status FillRectangle(const Brush* brush, const RectF& rect);
    Status FillRectangle(const Brush* brush, const Rect& rect) { return FillRectangle(brush, RectF(rect)); }
    Status FillRectangle(const Brush* brush, INT x, INT y, INT w, INT h) {
        return FillRectangle(brush, RectF(REAL(x), REAL(y), REAL(w), REAL(h)));
    }
    Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL w, REAL h) {
        return FillRectangle(brush, RectF(x, y, w, h));
    }
    Status DrawRectangle(const Pen* pen, const RectF& rect);
    Status DrawRectangle(const Pen* pen, const Rect& rect) { return DrawRectangle(pen, RectF(rect)); }
    Status DrawRectangle(const Pen* pen, INT x, INT y, INT w, INT h) {
        return DrawRectangle(pen, RectF(REAL(x), REAL(y), REAL(w), REAL(h)));
    }
    Status DrawRectangle(const Pen* pen, REAL x, REAL y, REAL w, REAL h) {
        return DrawRectangle(pen, RectF(x, y, w, h));
    }
    Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
    Status DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2) {
        return DrawLine(pen, REAL(x1), REAL(y1), REAL(x2), REAL(y2));
    }
    Status DrawLine(const Pen* pen, const PointF& a, const PointF& b) { return DrawLine(pen, a.X, a.Y, b.X, b.Y); }
    Status DrawLine(const Pen* pen, const Point& a, const Point& b) { return DrawLine(pen, a.X, a.Y, b.X, b.Y); }
    Status DrawLines(const Pen* pen, const PointF* pts, INT count);
    Status DrawLines(const Pen* pen, const Point* pts, INT count);
    Status FillPolygon(const Brush* brush, const PointF* pts, INT count, FillMode mode = FillModeAlternate);
    Status FillPolygon(const Brush* brush, const Point* pts, INT count, FillMode mode = FillModeAlternate);
    Status DrawPolygon(const Pen* pen, const PointF* pts, INT count);
    Status DrawPolygon(const Pen* pen, const Point* pts, INT count);
    Status FillEllipse(const Brush* brush, REAL x, REAL y, REAL w, REAL h);
    Status FillEllipse(const Brush* brush, INT x, INT y, INT w, INT h) {
        return FillEllipse(brush, REAL(x), REAL(y), REAL(w), REAL(h));
    }
    Status FillEllipse(const Brush* brush, const RectF& r) { return FillEllipse(brush, r.X, r.Y, r.Width, r.Height); }
    Status FillEllipse(const Brush* brush, const Rect& r) { return FillEllipse(brush, r.X, r.Y, r.Width, r.Height); }
    Status DrawEllipse(const Pen* pen, REAL x, REAL y, REAL w, REAL h);
    Status DrawEllipse(const Pen* pen, INT x, INT y, INT w, INT h) {
        return DrawEllipse(pen, REAL(x), REAL(y), REAL(w), REAL(h));
    }
    Status DrawEllipse(const Pen* pen, const RectF& r) { return DrawEllipse(pen, r.X, r.Y, r.Width, r.Height); }
    Status DrawEllipse(const Pen* pen, const Rect& r) { return DrawEllipse(pen, r.X, r.Y, r.Width, r.Height); }
    Status FillPath(const Brush* brush, const GraphicsPath* path);
    Status DrawPath(const Pen* pen, const GraphicsPath* path);

    // --- Text (len -1: up to the terminating zero) ---
    Status DrawString(const WCHAR* text, INT len, const Font* font, const RectF& layout, const StringFormat* format,
                      const Brush* brush);
    Status DrawString(const WCHAR* text, INT len, const Font* font, const PointF& origin, const StringFormat* format,
                      const Brush* brush);
    Status DrawString(const WCHAR* text, INT len, const Font* font, const PointF& origin, const Brush* brush) {
        return DrawString(text, len, font, origin, nullptr, brush);
    }
    Status MeasureString(const WCHAR* text, INT len, const Font* font, const RectF& layout,
                         const StringFormat* format, RectF* bounds, INT* codepointsFitted = nullptr,
                         INT* linesFilled = nullptr) const;
    Status MeasureString(const WCHAR* text, INT len, const Font* font, const RectF& layout, RectF* bounds) const {
        return MeasureString(text, len, font, layout, nullptr, bounds);
    }
    Status MeasureString(const WCHAR* text, INT len, const Font* font, const PointF& origin,
                         const StringFormat* format, RectF* bounds) const;
    Status MeasureString(const WCHAR* text, INT len, const Font* font, const PointF& origin, RectF* bounds) const {
        return MeasureString(text, len, font, origin, nullptr, bounds);
    }
    Status MeasureString(const WCHAR* text, INT len, const Font* font, const SizeF& layoutSize,
                         const StringFormat* format, SizeF* size, INT* codepointsFitted = nullptr,
                         INT* linesFilled = nullptr) const;

    // --- Images ---
    Status DrawImage(Image* image, INT x, INT y);
    Status DrawImage(Image* image, REAL x, REAL y);
    Status DrawImage(Image* image, INT x, INT y, INT w, INT h);
    Status DrawImage(Image* image, REAL x, REAL y, REAL w, REAL h);
    Status DrawImage(Image* image, const Rect& dest);
    Status DrawImage(Image* image, const RectF& dest);
    // The source rectangle (pixels of the image) stretched over `dest`.
    Status DrawImage(Image* image, const Rect& dest, INT srcX, INT srcY, INT srcW, INT srcH, Unit srcUnit,
                     const ImageAttributes* attributes = nullptr, void* abortCallback = nullptr,
                     void* callbackData = nullptr);
    Status DrawImage(Image* image, const RectF& dest, REAL srcX, REAL srcY, REAL srcW, REAL srcH, Unit srcUnit,
                     const ImageAttributes* attributes = nullptr, void* abortCallback = nullptr,
                     void* callbackData = nullptr);
    // A part of the image at its own size.
    Status DrawImage(Image* image, INT x, INT y, INT srcX, INT srcY, INT srcW, INT srcH, Unit srcUnit);

private:
    enum class Kind { Geometry, Image, Text };
    void init(cairo_surface_t* surface, int originX, int originY);
    cairo_t* begin(Kind kind);
    void end();
    Status fill(const Brush* brush, FillMode mode, const std::function<void(cairo_t*)>& path);
    Status stroke(const Pen* pen, const std::function<void(cairo_t*)>& path);
    Status drawImage(Image* image, double dx, double dy, double dw, double dh, double sx, double sy, double sw,
                     double sh, const ImageAttributes* attributes);
    bool halfOffset() const;
    bool smooth() const;
    TextAntialias textAntialias() const;
    Status fail(Status s) const {
        m_lastStatus = s;
        return s;
    }

    CairoSurfacePtr m_surface;  // one reference to the target
    CairoPtr m_cr;
    int m_originX = 0;
    int m_originY = 0;
    HDC m_hdc = nullptr;                      // the DC this graphics was made on
    std::unique_ptr<DeviceContext> m_ownHdc;  // the DC handed out by GetHDC
    SmoothingMode m_smoothing = SmoothingModeDefault;
    InterpolationMode m_interpolation = InterpolationModeDefault;
    TextRenderingHint m_textHint = TextRenderingHintSystemDefault;
    PixelOffsetMode m_pixelOffset = PixelOffsetModeDefault;
    CompositingMode m_compositing = CompositingModeSourceOver;
    CompositingQuality m_compositingQuality = CompositingQualityDefault;
    Unit m_pageUnit = UnitDisplay;
    cairo_matrix_t m_world;
    bool m_hasClip = false;
    double m_clip[4] = {0, 0, 0, 0};  // x1, y1, x2, y2 in origin-relative device pixels
    mutable Status m_lastStatus = Ok;
};

}  // namespace Gdiplus
