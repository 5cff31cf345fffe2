#include "core/Painter.h"

#include "Region.h"
#include "core/WindowCore.h"
#include "gdi/DeviceContext.h"

#include <algorithm>
#include <unordered_set>

namespace ktwin {

namespace {

RECT Rect(int l, int t, int r, int b) {
    RECT x;
    x.left = l;
    x.top = t;
    x.right = r;
    x.bottom = b;
    return x;
}

bool Intersect(const RECT& a, const RECT& b, RECT* out) {
    RECT r = Rect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom));
    if (r.right <= r.left || r.bottom <= r.top) {
        *out = RECT();
        return false;
    }
    *out = r;
    return true;
}

RECT Union(const RECT& a, const RECT& b) {
    return Rect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
}

// Window DCs handed out by GetDC/BeginPaint; only these are freed by ReleaseDC.
std::unordered_set<HDC>& LiveDcs() {
    static std::unordered_set<HDC> dcs;
    return dcs;
}

}  // namespace

Painter::~Painter() {
    if (m_screenScratch) cairo_surface_destroy(m_screenScratch);
}

void Painter::Invalidate(HWND h, const RECT* r, bool erase, bool frame) {
    if (!m_core.IsLocal(h)) return;
    if (!h->isChild() && h->layeredContent) return;  // its picture comes from UpdateLayeredWindow
    RECT client = Rect(0, 0, h->width(), h->height());
    RECT area = client;
    if (r && !Intersect(*r, client, &area) && !frame) return;
    if (r && area.right <= area.left) area = RECT();
    if (area.right > area.left) {
        h->update = h->hasUpdate ? Union(h->update, area) : area;
        h->hasUpdate = true;
    } else if (frame && !h->hasUpdate) {
        h->update = RECT();
        h->hasUpdate = true;
    }
    h->updateErase = h->updateErase || erase;
    h->frameDirty = h->frameDirty || frame;
    if (h->style & WS_CLIPCHILDREN) return;
    // Without WS_CLIPCHILDREN the parent paints over its children, so they
    // must paint again after it.
    for (HWND c : h->children) {
        if (!(c->style & WS_VISIBLE)) continue;
        RECT cr;
        if (!Intersect(area, c->rect, &cr)) continue;
        RECT local = Rect(cr.left - c->rect.left, cr.top - c->rect.top, cr.right - c->rect.left,
                          cr.bottom - c->rect.top);
        Invalidate(c, &local, erase, false);
    }
}

void Painter::Validate(HWND h, const RECT* r) {
    if (!m_core.IsLocal(h)) return;
    if (r) {
        RECT in;
        Intersect(*r, h->update, &in);
        if (!(in == h->update)) return;  // only part of it: the rest stays due
    }
    h->hasUpdate = false;
    h->updateErase = false;
    h->frameDirty = false;
}

HWND Painter::NextToPaint(HWND filter) const {
    struct Walk {
        HWND filter;
        HWND operator()(HWND w) const {
            if (!(w->style & WS_VISIBLE)) return nullptr;
            if (w->hasUpdate && (!filter || w == filter)) return w;
            for (HWND c : w->children)
                if (HWND f = (*this)(c)) return f;
            return nullptr;
        }
    } walk{filter};
    for (HWND t : m_core.TopLevels())
        if (HWND f = walk(t)) return f;
    return nullptr;
}

void Painter::UpdateNow(HWND h) {
    if (!m_core.IsLocal(h)) return;
    for (int guard = 0; guard < 4 && m_core.IsLocal(h) && h->hasUpdate && m_core.IsShownDeep(h); ++guard)
        m_core.Send(h, WM_PAINT, 0, 0);
    if (!m_core.IsLocal(h)) return;
    for (HWND c : std::vector<HWND>(h->children)) UpdateNow(c);
}

Region Painter::VisibleRegion(HWND h) const {
    POINT off = m_core.OffsetInTopLevel(h);
    Region vis(Rect(off.x, off.y, off.x + h->width(), off.y + h->height()));
    if (h->isChild() && h->region) {
        Region rg = *h->region;
        rg.offset(off.x, off.y);
        vis = vis.intersect(rg);
    }
    for (HWND w = h; w->isChild(); w = w->parent) {
        if (!(w->style & WS_VISIBLE)) return Region();
        HWND parent = w->parent;
        POINT poff = m_core.OffsetInTopLevel(parent);
        vis = vis.intersect(Region(Rect(poff.x, poff.y, poff.x + parent->width(), poff.y + parent->height())));
        if (parent->isChild() && parent->region) {
            Region rg = *parent->region;
            rg.offset(poff.x, poff.y);
            vis = vis.intersect(rg);
        }
        // Siblings above never get covered.
        for (HWND s : parent->children) {
            if (s == w) break;
            if (!(s->style & WS_VISIBLE)) continue;
            Region sr(Rect(poff.x + s->rect.left, poff.y + s->rect.top, poff.x + s->rect.right,
                           poff.y + s->rect.bottom));
            if (s->region) {
                Region rg = *s->region;
                rg.offset(poff.x + s->rect.left, poff.y + s->rect.top);
                sr = sr.intersect(rg);
            }
            vis = vis.subtract(sr);
        }
    }
    if (h->style & WS_CLIPCHILDREN) {
        for (HWND c : h->children) {
            if (!(c->style & WS_VISIBLE)) continue;
            Region cr(Rect(off.x + c->rect.left, off.y + c->rect.top, off.x + c->rect.right, off.y + c->rect.bottom));
            if (c->region) {
                Region rg = *c->region;
                rg.offset(off.x + c->rect.left, off.y + c->rect.top);
                cr = cr.intersect(rg);
            }
            vis = vis.subtract(cr);
        }
    }
    return vis;
}

HDC Painter::GetDC(HWND h, const RECT* clip) {
    if (!h) {
        // The screen: drawing goes nowhere; as a copy source the gdi layer
        // reads the live screen (isDisplay).
        if (!m_screenScratch) {
            SIZE s = m_core.backend().ScreenSize();
            m_screenScratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max<int>(1, s.cx),
                                                         std::max<int>(1, s.cy));
        }
        auto* dc = new DeviceContext(m_screenScratch);
        dc->setDisplay(true);
        LiveDcs().insert(dc);
        return dc;
    }
    if (!m_core.IsLocal(h)) return nullptr;
    HWND top = m_core.TopLevel(h);
    if (!top->picture) ResizePicture(top);
    POINT off = m_core.OffsetInTopLevel(h);
    Region vis = VisibleRegion(h);
    vis = vis.intersect(Region(Rect(0, 0, cairo_image_surface_get_width(top->picture),
                                    cairo_image_surface_get_height(top->picture))));
    if (clip) vis = vis.intersect(Region(Rect(off.x + clip->left, off.y + clip->top, off.x + clip->right,
                                              off.y + clip->bottom)));
    DeviceContext* dc;
    if (vis.complexity() != COMPLEXREGION) {
        RECT c = vis.bounds();
        dc = new DeviceContext(top->picture, off.x, off.y, &c, [this, top, c] {
            if (m_core.IsLocal(top) && c.right > c.left) Present(top, &c);
        });
    } else {
        // A clip that is not one rectangle: draw on a copy of the bounding
        // box, then copy back through the region.
        RECT bb = vis.bounds();
        int w = bb.right - bb.left, hh = bb.bottom - bb.top;
        cairo_surface_t* temp = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, hh);
        cairo_surface_flush(top->picture);
        cairo_t* cr = cairo_create(temp);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, top->picture, -bb.left, -bb.top);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_t* keep = cairo_surface_reference(temp);
        dc = new DeviceContext(temp, off.x - bb.left, off.y - bb.top, nullptr, [this, top, keep, vis, bb] {
            if (m_core.IsLocal(top) && top->picture) {
                cairo_surface_flush(keep);
                cairo_t* cr = cairo_create(top->picture);
                for (const RECT& r : vis.rects()) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
                cairo_clip(cr);
                cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
                cairo_set_source_surface(cr, keep, bb.left, bb.top);
                cairo_paint(cr);
                cairo_destroy(cr);
                cairo_surface_mark_dirty(top->picture);
                Present(top, &bb);
            }
            cairo_surface_destroy(keep);
        });
        cairo_surface_destroy(temp);
    }
    LiveDcs().insert(dc);
    return dc;
}

bool Painter::ReleaseDC(HDC dc) {
    auto& dcs = LiveDcs();
    auto it = dcs.find(dc);
    if (it == dcs.end()) return false;
    dcs.erase(it);
    delete dc;  // runs the release hook: the pixels reach the screen now
    return true;
}

HDC Painter::BeginPaint(HWND h, PAINTSTRUCT* ps) {
    if (!m_core.IsLocal(h) || !ps) return nullptr;
    RECT rc = h->hasUpdate ? h->update : RECT();
    bool erase = h->updateErase;
    bool frame = h->frameDirty;
    h->hasUpdate = false;
    h->updateErase = false;
    h->frameDirty = false;
    HDC dc = GetDC(h, &rc);
    if (frame) m_core.Send(h, WM_NCPAINT, 1, 0);
    bool erased = false;
    if (erase && m_core.IsLocal(h)) erased = m_core.Send(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
    ps->hdc = dc;
    ps->fErase = (erase && !erased) ? TRUE : FALSE;
    ps->rcPaint = rc;
    return dc;
}

void Painter::EndPaint(HWND, const PAINTSTRUCT* ps) {
    if (ps && ps->hdc) ReleaseDC(ps->hdc);
}

void Painter::ResizePicture(HWND top) {
    // An empty window keeps its last picture: it is invisible anyway, and
    // shows the same pixels when it gets its size back.
    if (top->picture && (top->width() <= 0 || top->height() <= 0)) return;
    int w = std::max(1, top->width()), h = std::max(1, top->height());
    if (top->picture && cairo_image_surface_get_width(top->picture) == w &&
        cairo_image_surface_get_height(top->picture) == h)
        return;
    cairo_surface_t* pic = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (top->picture) {
        cairo_surface_flush(top->picture);
        cairo_t* cr = cairo_create(pic);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, top->picture, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(top->picture);
    }
    top->picture = pic;
}

void Painter::DropPicture(HWND top) {
    if (top->picture) cairo_surface_destroy(top->picture);
    top->picture = nullptr;
}

void Painter::Present(HWND top, const RECT* r) {
    if (!m_core.IsLocal(top) || top->isChild() || !top->native || !top->picture) return;
    if (!(top->style & WS_VISIBLE) || top->iconic) return;
    // An empty window keeps its old, larger picture; nothing of it shows.
    if (top->width() <= 0 || top->height() <= 0) return;
    if (cairo_image_surface_get_width(top->picture) != top->width() ||
        cairo_image_surface_get_height(top->picture) != top->height())
        ResizePicture(top);
    RECT all = Rect(0, 0, top->width(), top->height());
    RECT area = all;
    if (r && !Intersect(*r, all, &area)) return;
    cairo_surface_flush(top->picture);
    m_core.backend().Present(top->native, top->picture, area);
}

void Painter::Replace(HWND top, cairo_surface_t* src, int srcX, int srcY, int dstX, int dstY, int w, int h) {
    if (!top->picture) ResizePicture(top);
    cairo_surface_flush(src);
    cairo_t* cr = cairo_create(top->picture);
    cairo_rectangle(cr, dstX, dstY, w, h);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, src, dstX - srcX, dstY - srcY);
    cairo_paint(cr);
    cairo_destroy(cr);
    RECT r = Rect(dstX, dstY, dstX + w, dstY + h);
    Present(top, &r);
}

}  // namespace ktwin
