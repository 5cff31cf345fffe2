/*
 * Loads pictures through gdk-pixbuf into premultiplied cairo surfaces, and copies or scales them
 * into new Bitmap objects that the caller owns. loadFile finds the file, decodes it and hands the
 * pixels to SurfaceFromPixbuf. Two statuses are kept: m_lastStatus is reset when read, while
 * m_loadStatus keeps the load result so that a clone of a failed image can still report it.
 */
#include "gdiplus/Image.h"

#include "gdi/TextLayout.h"
#include "gdiplus/Bitmap.h"
#include "glib/GObjectPtr.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

namespace Gdiplus {

namespace {

// Directories and other non-regular files count as missing.
bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Pixbuf (straight alpha RGBA or RGB bytes) to a premultiplied ARGB32 surface;
// null when cairo cannot hold a picture that large.
CairoSurfacePtr SurfaceFromPixbuf(GdkPixbuf* pb) {
    int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
    int n = gdk_pixbuf_get_n_channels(pb);
    bool alpha = gdk_pixbuf_get_has_alpha(pb);
    int srcStride = gdk_pixbuf_get_rowstride(pb);
    const guchar* src = gdk_pixbuf_read_pixels(pb);
    CairoSurfacePtr s = MakeImageSurface(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    // Direct pixel access needs a flush before and cairo_surface_mark_dirty after, or cairo may
    // work from stale contents.
    cairo_surface_flush(s.get());
    unsigned char* dst = cairo_image_surface_get_data(s.get());
    int dstStride = cairo_image_surface_get_stride(s.get());
    for (int y = 0; y < h; ++y) {
        // Rows are found through each side's stride, since either may pad its rows; within a row
        // the source advances by n bytes, 3 or 4.
        const guchar* in = src + static_cast<size_t>(y) * srcStride;
        auto* out = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * dstStride);
        for (int x = 0; x < w; ++x, in += n) {
            uint32_t a = alpha ? in[3] : 255;
            uint32_t r = in[0], g = in[1], b = in[2];
            if (a != 255) {
                // Adding 127 rounds to nearest: a channel of 100 at alpha 128 gives 12927 / 255 =
                // 50. Opaque pixels skip this because they would not change.
                r = (r * a + 127) / 255;
                g = (g * a + 127) / 255;
                b = (b * a + 127) / 255;
            }
            out[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(s.get());
    return s;
}

}  // namespace

Image::Image(CairoSurfacePtr surface, Gdiplus::PixelFormat format, Status status)
    : m_surface(std::move(surface)), m_format(format), m_lastStatus(status), m_loadStatus(status) {}

Image::~Image() = default;

void Image::loadFile(const WCHAR* filename) {
    if (!filename) {
        m_lastStatus = m_loadStatus = InvalidParameter;
        return;
    }
    std::string path = TextLayout::ToUtf8(filename);
    // The path is tried as written first, because a backslash is a legal character in a POSIX file
    // name.
    if (!FileExists(path)) {
        std::string alt = path;
        std::replace(alt.begin(), alt.end(), '\\', '/');
        if (!FileExists(alt)) {
            m_lastStatus = m_loadStatus = InvalidParameter;
            return;
        }
        path = alt;
    }
    GErrorPtr error;
    GObjectPtr<GdkPixbuf> pb(gdk_pixbuf_new_from_file(path.c_str(), GOut(error)));
    if (pb) m_surface = SurfaceFromPixbuf(pb.get());
    if (!m_surface) {
        // What the system reports for undecodable files and for pictures too
        // large to hold.
        m_lastStatus = m_loadStatus = OutOfMemory;
        return;
    }
    // Records whether the file had alpha; the surface itself is ARGB32 in both cases.
    m_format = gdk_pixbuf_get_has_alpha(pb.get()) ? PixelFormat32bppARGB : PixelFormat24bppRGB;
    m_lastStatus = m_loadStatus = Ok;
}

Image* Image::FromFile(const WCHAR* filename, BOOL useIcm) { return Bitmap::FromFile(filename, useIcm); }

UINT Image::GetWidth() const { return m_surface ? UINT(cairo_image_surface_get_width(m_surface.get())) : 0; }

UINT Image::GetHeight() const { return m_surface ? UINT(cairo_image_surface_get_height(m_surface.get())) : 0; }

// Reading clears the status, so a second call returns Ok until something fails again.
Status Image::GetLastStatus() const {
    Status s = m_lastStatus;
    m_lastStatus = Ok;
    return s;
}

Image* Image::Clone() const {
    if (!m_surface) return new Image(nullptr, m_format, m_loadStatus);
    int w = int(GetWidth()), h = int(GetHeight());
    CairoSurfacePtr s = MakeImageSurface(CAIRO_FORMAT_ARGB32, w, h);
    CairoPtr cr = MakeCairo(s.get());
    // SOURCE replaces the target pixels, alpha included, instead of blending over them.
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr.get(), m_surface.get(), 0, 0);
    cairo_paint(cr.get());
    cr.reset();
    return new Bitmap(std::move(s), m_format);
}

Image* Image::GetThumbnailImage(UINT w, UINT h, void*, void*) {
    if (!m_surface) {
        m_lastStatus = InvalidParameter;
        return nullptr;
    }
    double iw = GetWidth(), ih = GetHeight();
    // A zero in either argument replaces both. A 400 x 200 image gives k = 0.3 and 120 x 60; the
    // minimum of 1 keeps very thin images from rounding to nothing.
    if (w == 0 || h == 0) {
        double k = 120.0 / std::max(iw, ih);
        w = std::max(1u, UINT(iw * k + 0.5));
        h = std::max(1u, UINT(ih * k + 0.5));
    }
    CairoSurfacePtr s = MakeImageSurface(CAIRO_FORMAT_ARGB32, int(w), int(h));
    CairoPtr cr = MakeCairo(s.get());
    // The scale must be set before the source, which is placed using the current matrix.
    cairo_scale(cr.get(), w / iw, h / ih);
    cairo_set_source_surface(cr.get(), m_surface.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
    // Without padding, filtering at the borders would mix in transparent pixels from outside the
    // image and fade the edges.
    cairo_pattern_set_extend(cairo_get_source(cr.get()), CAIRO_EXTEND_PAD);
    cairo_paint(cr.get());
    cr.reset();
    return new Bitmap(std::move(s), PixelFormat32bppARGB);
}

}  // namespace Gdiplus
