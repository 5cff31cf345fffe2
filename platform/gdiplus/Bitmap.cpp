/*
 * Keeps every picture in a 32-bit premultiplied cairo surface, whatever its nominal format;
 * m_format decides how pixels are converted and whether alpha must stay 255. LockBits converts a
 * rectangle into a caller's or an internal buffer, and UnlockBits converts it back if writing was
 * requested. Code that touches the pixels directly flushes the surface first and marks it dirty
 * after writing, so that cairo's view and the memory agree. Failed constructors leave no surface,
 * which the other methods test before use.
 */
#include "gdiplus/Bitmap.h"

#include "gdi/GdiBitmap.h"
#include "gdiplus/PixelConvert.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace Gdiplus {

// Carries what UnlockBits needs from LockBits: the rectangle, the access flags and the layout of
// the caller's pixels.
struct Bitmap::Lock {
    Rect rect;
    UINT flags = 0;
    Gdiplus::PixelFormat format = 0;
    std::vector<unsigned char> buffer;  // when the caller gave none
};

namespace {

bool HasAlpha(Gdiplus::PixelFormat f) { return (f & PixelFormatAlpha) != 0; }

bool Supported(Gdiplus::PixelFormat f) {
    return f == PixelFormat32bppARGB || f == PixelFormat32bppPARGB || f == PixelFormat32bppRGB ||
           f == PixelFormat24bppRGB;
}

int BytesPerPixel(Gdiplus::PixelFormat f) { return f == PixelFormat24bppRGB ? 3 : 4; }

CairoSurfacePtr NewSurface(int w, int h, bool opaque) {
    CairoSurfacePtr s = MakeImageSurface(CAIRO_FORMAT_ARGB32, w, h);
    // Painting black sets every alpha byte to 255, which formats without alpha rely on.
    if (opaque) {
        CairoPtr cr = MakeCairo(s.get());
        cairo_set_source_rgb(cr.get(), 0, 0, 0);
        cairo_paint(cr.get());
    }
    return s;
}

// Copies (x, y, w, h) of `src` into a new surface; formats without alpha
// come out opaque.
CairoSurfacePtr CopyRect(cairo_surface_t* src, int x, int y, int w, int h, bool opaque) {
    CairoSurfacePtr s = MakeImageSurface(CAIRO_FORMAT_ARGB32, w, h);
    CairoPtr cr = MakeCairo(s.get());
    if (opaque) {
        cairo_set_source_rgb(cr.get(), 0, 0, 0);
        cairo_paint(cr.get());
        // Blending over black keeps alpha at 255, so translucent source pixels come out darker;
        // the SOURCE operator in the other branch copies colour and alpha unchanged.
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
    } else {
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    }
    // The negative offset moves the wanted corner to the origin: with x = 10, source column 10
    // lands in column 0.
    cairo_set_source_surface(cr.get(), src, -x, -y);
    cairo_paint(cr.get());
    return s;
}

// The stride is in bytes, so it is applied before the cast to pixels. The pointer is only good for
// direct access after a flush.
uint32_t* Row(cairo_surface_t* s, int y) {
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) +
                                       static_cast<size_t>(y) * cairo_image_surface_get_stride(s));
}

}  // namespace

Bitmap::Bitmap(CairoSurfacePtr surface, Gdiplus::PixelFormat format) : Image(std::move(surface), format, Ok) {}

Bitmap::Bitmap(const WCHAR* filename, BOOL) { loadFile(filename); }

Bitmap::Bitmap(INT w, INT h, Gdiplus::PixelFormat format) {
    if (w <= 0 || h <= 0 || !Supported(format)) {
        m_lastStatus = m_loadStatus = InvalidParameter;
        return;
    }
    m_surface = NewSurface(w, h, !HasAlpha(format));
    m_format = format;
}

Bitmap::Bitmap(INT w, INT h, INT stride, Gdiplus::PixelFormat format, BYTE* scan0) {
    // Pixels are read as whole 32-bit words below, so 24bppRGB is refused here although the other
    // constructor accepts it.
    if (w <= 0 || h <= 0 || !scan0 || BytesPerPixel(format) != 4 || !Supported(format)) {
        m_lastStatus = m_loadStatus = InvalidParameter;
        return;
    }
    m_surface = NewSurface(w, h, false);
    m_format = format;
    cairo_surface_flush(m_surface.get());
    for (int y = 0; y < h; ++y) {
        // The signed offset allows a negative stride for bottom-up pixels: with -400, row 1 starts
        // 400 bytes before scan0.
        const auto* in = reinterpret_cast<const uint32_t*>(scan0 + static_cast<std::ptrdiff_t>(y) * stride);
        uint32_t* out = Row(m_surface.get(), y);
        for (int x = 0; x < w; ++x) {
            // ARGB input is premultiplied to match the surface, RGB input has its undefined fourth
            // byte forced to 255, and PARGB input already fits.
            uint32_t p = in[x];
            if (format == PixelFormat32bppARGB)
                p = gdipluspx::Premultiply(p);
            else if (format == PixelFormat32bppRGB)
                p |= 0xFF000000u;
            out[x] = p;
        }
    }
    cairo_surface_mark_dirty(m_surface.get());
}

Bitmap::~Bitmap() = default;

Bitmap* Bitmap::FromFile(const WCHAR* filename, BOOL useIcm) { return new Bitmap(filename, useIcm); }

Bitmap* Bitmap::FromHBITMAP(HBITMAP hbm, void*) {
    // A null handle or another kind of GDI object fails the cast. The caller then gets a bitmap
    // without a surface, not a null pointer, and has to look at its status.
    auto* gb = dynamic_cast<GdiBitmap*>(hbm);
    if (!gb) {
        auto* b = new Bitmap(CairoSurfacePtr(), PixelFormat32bppRGB);
        // The private constructor reports Ok even for an empty surface, so both statuses are set
        // afterwards.
        b->m_lastStatus = b->m_loadStatus = InvalidParameter;
        return b;
    }
    int w = gb->width(), h = gb->height();
    CairoSurfacePtr s = MakeImageSurface(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_t* src = gb->surface();
    cairo_surface_flush(src);
    cairo_surface_flush(s.get());
    // The colour bytes as they are, made opaque: alpha is not part of a GDI
    // bitmap.
    for (int y = 0; y < h; ++y) {
        const uint32_t* in = Row(src, y);
        uint32_t* out = Row(s.get(), y);
        for (int x = 0; x < w; ++x) out[x] = in[x] | 0xFF000000u;
    }
    cairo_surface_mark_dirty(s.get());
    return new Bitmap(std::move(s), PixelFormat32bppRGB);
}

Bitmap* Bitmap::Clone(const Rect& r, Gdiplus::PixelFormat format) const {
    return Clone(r.X, r.Y, r.Width, r.Height, format);
}

Bitmap* Bitmap::Clone(const RectF& r, Gdiplus::PixelFormat format) const {
    // The casts cut off fractions, so an X of 1.9 becomes 1.
    return Clone(INT(r.X), INT(r.Y), INT(r.Width), INT(r.Height), format);
}

Bitmap* Bitmap::Clone(INT x, INT y, INT w, INT h, Gdiplus::PixelFormat format) const {
    // Resolved before the checks, because the placeholder format itself is not a supported one.
    if (format == PixelFormatDontCare) format = m_format;
    // The rectangle must lie wholly inside the picture; it is not clipped. On failure the result
    // is null and the status is kept on the source bitmap.
    if (!m_surface || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > INT(GetWidth()) || y + h > INT(GetHeight()) ||
        !Supported(format)) {
        m_lastStatus = InvalidParameter;
        return nullptr;
    }
    return new Bitmap(CopyRect(m_surface.get(), x, y, w, h, !HasAlpha(format)), format);
}

Image* Bitmap::Clone() const {
    if (!m_surface) return nullptr;
    return Clone(0, 0, INT(GetWidth()), INT(GetHeight()), m_format);
}

Status Bitmap::LockBits(const Rect* rect, UINT flags, Gdiplus::PixelFormat format, BitmapData* data) {
    // All checks come before the first write to the lock or to the caller's data, so a refused
    // call leaves both unchanged.
    if (!m_surface || !data || !Supported(format)) return m_lastStatus = InvalidParameter;
    if (m_locked) return m_lastStatus = WrongState;
    Rect r = rect ? *rect : Rect(0, 0, INT(GetWidth()), INT(GetHeight()));
    if (r.X < 0 || r.Y < 0 || r.Width <= 0 || r.Height <= 0 || r.X + r.Width > INT(GetWidth()) ||
        r.Y + r.Height > INT(GetHeight()))
        return m_lastStatus = InvalidParameter;
    int bpp = BytesPerPixel(format);
    if ((flags & ImageLockModeUserInputBuf) && !data->Scan0) return m_lastStatus = InvalidParameter;
    if (!m_lock) m_lock = std::make_unique<Lock>();
    Lock* lock = m_lock.get();
    lock->rect = r;
    lock->flags = flags;
    lock->format = format;
    if (!(flags & ImageLockModeUserInputBuf)) {
        // Rounds each row up to a multiple of 4 bytes: 5 pixels at 3 bytes are 15, and (15 + 3) &
        // ~3 gives 16.
        data->Stride = ((r.Width * bpp) + 3) & ~3;
        // The buffer belongs to the bitmap, so Scan0 must not be used once a later lock may have
        // resized it.
        lock->buffer.resize(static_cast<size_t>(data->Stride) * r.Height);
        data->Scan0 = lock->buffer.data();
    }
    data->Width = UINT(r.Width);
    data->Height = UINT(r.Height);
    data->PixelFormat = format;
    // Ties this data block to the lock; UnlockBits compares it to reject a block that LockBits did
    // not fill.
    data->Reserved = reinterpret_cast<UINT_PTR>(lock);

    // Without the read flag the buffer is not loaded from the picture. A write-only caller must
    // fill the whole rectangle, since UnlockBits copies all of it back.
    if (flags & ImageLockModeRead) {
        cairo_surface_flush(m_surface.get());
        for (int y = 0; y < r.Height; ++y) {
            const uint32_t* in = Row(m_surface.get(), r.Y + y) + r.X;
            auto* out = static_cast<unsigned char*>(data->Scan0) + static_cast<std::ptrdiff_t>(y) * data->Stride;
            for (int x = 0; x < r.Width; ++x) {
                uint32_t p = in[x];
                // The surface holds premultiplied colours, so only PARGB can be handed out as
                // stored.
                if (format != PixelFormat32bppPARGB) p = gdipluspx::Unpremultiply(p);
                if (format == PixelFormat32bppRGB) p |= 0xFF000000u;
                if (bpp == 4) {
                    // memcpy avoids assuming that a caller's buffer is aligned for 32-bit access.
                    std::memcpy(out + x * 4, &p, 4);
                } else {
                    // 24-bit pixels are stored in the order blue, green, red.
                    out[x * 3] = BYTE(p);
                    out[x * 3 + 1] = BYTE(p >> 8);
                    out[x * 3 + 2] = BYTE(p >> 16);
                }
            }
        }
    }
    m_locked = true;
    return Ok;
}

Status Bitmap::UnlockBits(BitmapData* data) {
    if (!m_locked || !data || reinterpret_cast<Lock*>(data->Reserved) != m_lock.get()) return m_lastStatus = WrongState;
    Lock* lock = m_lock.get();
    // After a read-only lock, changes made in the buffer are dropped.
    if (lock->flags & ImageLockModeWrite) {
        const Rect& r = lock->rect;
        int bpp = BytesPerPixel(lock->format);
        cairo_surface_flush(m_surface.get());
        for (int y = 0; y < r.Height; ++y) {
            uint32_t* out = Row(m_surface.get(), r.Y + y) + r.X;
            // Reads through the caller's Scan0 and Stride, so both must still be as they were
            // after LockBits.
            const auto* in = static_cast<const unsigned char*>(data->Scan0) + static_cast<std::ptrdiff_t>(y) * data->Stride;
            for (int x = 0; x < r.Width; ++x) {
                uint32_t p;
                if (bpp == 4) {
                    std::memcpy(&p, in + x * 4, 4);
                } else {
                    p = 0xFF000000u | (uint32_t(in[x * 3 + 2]) << 16) | (uint32_t(in[x * 3 + 1]) << 8) | in[x * 3];
                }
                if (lock->format == PixelFormat32bppRGB) p |= 0xFF000000u;
                if (lock->format == PixelFormat32bppARGB) p = gdipluspx::Premultiply(p);
                // A bitmap without alpha stores full-strength colour at alpha 255. Locked as ARGB,
                // 0x80FF0000 is premultiplied to 0x80800000, then restored here and stored as
                // 0xFFFF0000.
                if (!HasAlpha(m_format)) p = gdipluspx::Unpremultiply(p) | 0xFF000000u;
                out[x] = p;
            }
        }
        cairo_surface_mark_dirty(m_surface.get());
    }
    // Clearing the tag ends this block's claim on the lock; the Lock object and its buffer stay
    // for the next call.
    data->Reserved = 0;
    m_locked = false;
    return Ok;
}

Status Bitmap::GetPixel(INT x, INT y, Color* color) const {
    if (!m_surface || !color || x < 0 || y < 0 || x >= INT(GetWidth()) || y >= INT(GetHeight()))
        return m_lastStatus = InvalidParameter;
    cairo_surface_flush(m_surface.get());
    *color = Color(gdipluspx::Unpremultiply(Row(m_surface.get(), y)[x]));
    return Ok;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& color) {
    if (!m_surface || x < 0 || y < 0 || x >= INT(GetWidth()) || y >= INT(GetHeight()))
        return m_lastStatus = InvalidParameter;
    cairo_surface_flush(m_surface.get());
    uint32_t p = gdipluspx::Premultiply(color.GetValue());
    // Without an alpha channel the given alpha is ignored and the colour is not scaled: 0x80FF0000
    // is stored as 0xFFFF0000.
    if (!HasAlpha(m_format)) p = color.GetValue() | 0xFF000000u;
    Row(m_surface.get(), y)[x] = p;
    cairo_surface_mark_dirty(m_surface.get());
    return Ok;
}

Status Bitmap::GetHBITMAP(const Color& background, HBITMAP* out) const {
    if (!m_surface || !out) return m_lastStatus = InvalidParameter;
    auto* gb = new GdiBitmap(INT(GetWidth()), INT(GetHeight()));  // the caller's, freed by DeleteObject
    CairoPtr cr = MakeCairo(gb->surface());
    Color bg = background;
    cairo_set_source_rgba(cr.get(), bg.GetR() / 255.0, bg.GetG() / 255.0, bg.GetB() / 255.0, bg.GetA() / 255.0);
    cairo_paint(cr.get());
    // Cairo's default operator blends, so the background shows through wherever the picture is
    // translucent.
    cairo_set_source_surface(cr.get(), m_surface.get(), 0, 0);
    cairo_paint(cr.get());
    *out = gb;
    return Ok;
}

}  // namespace Gdiplus
