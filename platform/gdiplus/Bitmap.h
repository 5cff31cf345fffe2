#pragma once
// A bitmap: an image that can be created, drawn into, cloned and locked.

#include "gdiplus/Color.h"
#include "gdiplus/Image.h"

#include <memory>

namespace Gdiplus {

class Bitmap : public Image {
public:
    // Loads a file (see Image::FromFile).
    explicit Bitmap(const WCHAR* filename, BOOL useIcm = FALSE);
    // A w x h bitmap: transparent black for formats with alpha, opaque black
    // otherwise.
    Bitmap(INT w, INT h, Gdiplus::PixelFormat format = PixelFormat32bppARGB);
    // A copy of caller-owned 32-bit pixels (B, G, R, A bytes).
    Bitmap(INT w, INT h, INT stride, Gdiplus::PixelFormat format, BYTE* scan0);
    ~Bitmap() override;

    static Bitmap* FromFile(const WCHAR* filename, BOOL useIcm = FALSE);
    // A copy of a GDI bitmap; GDI bitmaps carry no alpha, so the copy is
    // opaque (32bppRGB).
    static Bitmap* FromHBITMAP(HBITMAP hbm, void* hpal);

    Bitmap* Clone(const Rect& rect, Gdiplus::PixelFormat format) const;
    Bitmap* Clone(INT x, INT y, INT w, INT h, Gdiplus::PixelFormat format) const;
    Bitmap* Clone(const RectF& rect, Gdiplus::PixelFormat format) const;
    Image* Clone() const override;

    // Read and/or write access to a rectangle in 32bppARGB, 32bppPARGB,
    // 32bppRGB (alpha byte 255, colours unpremultiplied) or 24bppRGB.
    // One lock at a time.
    Status LockBits(const Rect* rect, UINT flags, Gdiplus::PixelFormat format, BitmapData* data);
    Status UnlockBits(BitmapData* data);

    Status GetPixel(INT x, INT y, Color* color) const;
    Status SetPixel(INT x, INT y, const Color& color);
    // A new GDI bitmap with this picture drawn over `background`.
    Status GetHBITMAP(const Color& background, HBITMAP* out) const;

private:
    friend class Image;
    Bitmap(CairoSurfacePtr surface, Gdiplus::PixelFormat format);
    // The lock state; its buffer is kept between locks so that repeated
    // LockBits calls (one per repaint) do not allocate.
    struct Lock;
    std::unique_ptr<Lock> m_lock;
    bool m_locked = false;
};

}  // namespace Gdiplus
