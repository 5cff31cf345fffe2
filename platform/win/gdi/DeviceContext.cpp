/*
 * Turns a surface, an origin and up to two clips into cairo contexts and pixel tests. The base
 * clip is fixed at construction, while the extra clip can be replaced or dropped later; both are
 * in surface coordinates and both must admit a pixel. NewCairo applies them to cairo drawing, and
 * pixelVisible and visibleBounds give the same limits to code that writes pixels directly, so a
 * change to clipping has to be made in all three.
 */
#include "gdi/DeviceContext.h"

#include "gdi/GdiBitmap.h"
#include "gdi/GdiBrush.h"
#include "gdi/GdiFont.h"
#include "gdi/GdiPen.h"

#include <algorithm>

DeviceContext::DeviceContext(cairo_surface_t* surface, int originX, int originY, const RECT* clip,
                             std::function<void()> onRelease)
    : m_surface(ShareSurface(surface)),
      m_originX(originX),
      m_originY(originY),
      m_onRelease(std::move(onRelease)) {
    if (clip) {
        m_hasClip = true;
        m_clip = *clip;
    }
}

DeviceContext::~DeviceContext() {
    // Runs first, while the surface and the selected objects are still held, so the hook can use
    // them.
    Release();
    // Let go of the selected objects; one whose deletion was asked for while
    // it was selected goes now.
    GdiSelectRelease(state.bitmap);
    GdiSelectRelease(state.pen);
    GdiSelectRelease(state.brush);
    GdiSelectRelease(state.font);
}

CairoPtr DeviceContext::NewCairo() const {
    CairoPtr context = MakeCairo(m_surface.get());
    cairo_t* cr = context.get();
    if (m_hasClip) {
        cairo_rectangle(cr, m_clip.left, m_clip.top, m_clip.right - m_clip.left, m_clip.bottom - m_clip.top);
        cairo_clip(cr);
    }
    if (m_hasExtraClip) {
        for (const RECT& r : m_extraClip) {
            if (r.right > r.left && r.bottom > r.top)
                cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
        }
        cairo_clip(cr);  // an empty path clips everything away
    }
    // Comes after the clips, which are in surface coordinates; translating first would shift them
    // by the origin.
    cairo_translate(cr, m_originX, m_originY);
    return context;
}

void DeviceContext::Release() {
    if (m_onRelease) {
        auto hook = std::move(m_onRelease);
        // Emptied before the call, so a hook that releases the DC again finds nothing to run; a
        // moved-from std::function need not be empty.
        m_onRelease = nullptr;
        hook();
    }
}

void DeviceContext::setSurface(cairo_surface_t* surface) {
    m_surface = ShareSurface(surface);
}

void DeviceContext::setExtraClip(std::vector<RECT> rects) {
    m_extraClip = std::move(rects);
    m_hasExtraClip = true;
}

void DeviceContext::clearExtraClip() {
    m_extraClip.clear();
    m_hasExtraClip = false;
}

bool DeviceContext::pixelVisible(int x, int y) const {
    if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(m_surface.get()) ||
        y >= cairo_image_surface_get_height(m_surface.get()))
        return false;
    if (m_hasClip && (x < m_clip.left || x >= m_clip.right || y < m_clip.top || y >= m_clip.bottom)) return false;
    if (m_hasExtraClip) {
        for (const RECT& r : m_extraClip)
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
        return false;
    }
    return true;
}

RECT DeviceContext::visibleBounds() const {
    RECT b{0, 0, cairo_image_surface_get_width(m_surface.get()), cairo_image_surface_get_height(m_surface.get())};
    auto intersect = [](RECT& a, const RECT& c) {
        a.left = std::max(a.left, c.left);
        a.top = std::max(a.top, c.top);
        a.right = std::min(a.right, c.right);
        a.bottom = std::min(a.bottom, c.bottom);
    };
    if (m_hasClip) intersect(b, m_clip);
    if (m_hasExtraClip) {
        // Rectangles spanning x 0 to 10 and 20 to 30 give a box from 0 to 30, gap included, so
        // single pixels still need pixelVisible. If all are empty, u stays empty and so does the
        // result.
        RECT u{0, 0, 0, 0};
        bool any = false;
        for (const RECT& r : m_extraClip) {
            if (r.right <= r.left || r.bottom <= r.top) continue;
            if (!any) {
                u = r;
                any = true;
            } else {
                u.left = std::min(u.left, r.left);
                u.top = std::min(u.top, r.top);
                u.right = std::max(u.right, r.right);
                u.bottom = std::max(u.bottom, r.bottom);
            }
        }
        intersect(b, u);
    }
    // A clip from 120 to 150 on a surface 100 wide leaves left 120 and right 100; right becomes
    // 120, a width of zero.
    if (b.right < b.left) b.right = b.left;
    if (b.bottom < b.top) b.bottom = b.top;
    return b;
}
