#pragma once
// An image: pixels in a premultiplied ARGB32 cairo surface, or nothing when
// loading failed (GetLastStatus tells why; such an image draws nothing and
// reports 0 x 0).

#include "gdiplus/GdiplusTypes.h"

#include "cairo/CairoPtr.h"

namespace Gdiplus {

class Image {
public:
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // PNG, BMP, JPEG, TIFF, GIF and the other formats gdk-pixbuf reads. A
    // path written with '\' is also tried with '/'. The file is read whole
    // and not kept open.
    static Image* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);

    UINT GetWidth() const;
    UINT GetHeight() const;
    Gdiplus::PixelFormat GetPixelFormat() const { return m_format; }
    Status GetLastStatus() const;
    virtual Image* Clone() const;
    // A copy scaled to w x h (0 x 0: 120 pixels on the longer side).
    Image* GetThumbnailImage(UINT w, UINT h, void* abortCallback = nullptr, void* callbackData = nullptr);

    // The pixels (null when the image failed to load).
    cairo_surface_t* surface() const { return m_surface.get(); }

protected:
    Image() = default;
    // `surface` may be null with a failure status.
    Image(CairoSurfacePtr surface, Gdiplus::PixelFormat format, Status status);
    void loadFile(const WCHAR* filename);

    CairoSurfacePtr m_surface;
    Gdiplus::PixelFormat m_format = PixelFormat32bppARGB;
    mutable Status m_lastStatus = Ok;
    Status m_loadStatus = Ok;
};

}  // namespace Gdiplus
