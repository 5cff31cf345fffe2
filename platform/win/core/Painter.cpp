/*
 * Tracks what windows still have to redraw and carries the drawing to the screen. Invalidate
 * merges rectangles into a window's record; NextToPaint finds such a window for the message pump,
 * while UpdateNow sends WM_PAINT at once. BeginPaint takes and clears that state and gets a DC
 * clipped to it, using VisibleRegion for what the window tree allows. ReleaseDC deletes the DC,
 * whose release hook calls Present. Message handlers may destroy windows, so handles are checked
 * again after a Send.
 */
#include "core/Painter.h"

#include "Region.h"
#include "core/WindowCore.h"
#include "gdi/DeviceContext.h"
#include "gdi/PictureMemory.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

namespace ktwin {

namespace {

// A shaped window's picture goes to the window system as at most this many
// rectangles per present; beyond it, as their bounding box.
constexpr size_t kMaxPresentParts = 16;

RECT Rect(int l, int t, int r, int b) {
    RECT x;
    x.left = l;
    x.top = t;
    x.right = r;
    x.bottom = b;
    return x;
}

// Right and bottom edges are exclusive, so rectangles that merely touch do not intersect: one
// ending at x 10 and one starting at x 10 give false and a zeroed result.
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

// Gives the bounding box, which may hold area that neither input covers: (0,0,10,10) and
// (90,90,100,100) give (0,0,100,100).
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

Painter::~Painter() = default;

void Painter::Invalidate(HWND h, const RECT* r, bool erase, bool frame) {
    if (!m_core.IsLocal(h)) return;
    if (!Rec(h)->isChild() && Rec(h)->layeredContent) return;  // its picture comes from UpdateLayeredWindow
    RECT client = Rect(0, 0, Rec(h)->width(), Rec(h)->height());
    RECT area = client;
    // A rectangle wholly outside the client area changes nothing, unless the frame must be
    // redrawn, which needs a WM_PAINT of its own.
    if (r && !Intersect(*r, client, &area) && !frame) return;
    if (r && area.right <= area.left) area = RECT();
    if (area.right > area.left) {
        Rec(h)->update = Rec(h)->hasUpdate ? Union(Rec(h)->update, area) : area;
        Rec(h)->hasUpdate = true;
    } else if (frame && !Rec(h)->hasUpdate) {
        // The empty rectangle with hasUpdate set makes a paint due for the frame alone; BeginPaint
        // then clips client drawing to nothing.
        Rec(h)->update = RECT();
        Rec(h)->hasUpdate = true;
    }
    // The flags add up over several calls, so a later call without erase does not cancel an
    // earlier one that asked for it.
    Rec(h)->updateErase = Rec(h)->updateErase || erase;
    Rec(h)->frameDirty = Rec(h)->frameDirty || frame;
    if (Rec(h)->style & WS_CLIPCHILDREN) return;
    // Without WS_CLIPCHILDREN the parent paints over its children, so they
    // must paint again after it.
    for (HWND c : Rec(h)->children) {
        if (!(Rec(c)->style & WS_VISIBLE)) continue;
        RECT cr;
        if (!Intersect(area, Rec(c)->rect, &cr)) continue;
        // Shifts the overlap into the child's own coordinates. An area of (10,10,50,50) over a
        // child at (30,20,100,80) overlaps in (30,20,50,50), which becomes (0,0,20,30).
        RECT local = Rect(cr.left - Rec(c)->rect.left, cr.top - Rec(c)->rect.top, cr.right - Rec(c)->rect.left,
                          cr.bottom - Rec(c)->rect.top);
        Invalidate(c, &local, erase, false);
    }
}

void Painter::Validate(HWND h, const RECT* r) {
    if (!m_core.IsLocal(h)) return;
    if (r) {
        RECT in;
        Intersect(*r, Rec(h)->update, &in);
        // The update area is a single rectangle and is not cut down. With (0,0,100,100) due,
        // validating (0,0,100,50) changes nothing, while a rectangle covering all of it clears the
        // update and both flags.
        if (!(in == Rec(h)->update)) return;  // only part of it: the rest stays due
    }
    Rec(h)->hasUpdate = false;
    Rec(h)->updateErase = false;
    Rec(h)->frameDirty = false;
}

// Walks depth first, testing a window before its children. A hidden window hides its whole subtree
// from the search, even where updates are pending. A filter matches that one window, not its
// children.
HWND Painter::NextToPaint(HWND filter) const {
    struct Walk {
        HWND filter;
        HWND operator()(HWND w) const {
            if (!(Rec(w)->style & WS_VISIBLE)) return nullptr;
            if (Rec(w)->hasUpdate && (!filter || w == filter)) return w;
            for (HWND c : Rec(w)->children)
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
    // A handler that does not call BeginPaint or Validate leaves hasUpdate set, so the count stops
    // the loop after four tries. The window is checked on each turn because WM_PAINT may destroy
    // it.
    for (int guard = 0; guard < 4 && m_core.IsLocal(h) && Rec(h)->hasUpdate && m_core.IsShownDeep(h); ++guard)
        m_core.Send(h, WM_PAINT, 0, 0);
    if (!m_core.IsLocal(h)) return;
    // Iterates over a copy, since paint handlers may add or destroy children; the recursive call
    // skips those that are gone.
    for (HWND c : std::vector<HWND>(Rec(h)->children)) UpdateNow(c);
}

// Starts from the window's rectangle and region, then climbs to the top level. Every step clips to
// the parent and cuts out the siblings above. The top-level's own region is not applied here but
// in Present.
Region Painter::VisibleRegion(HWND h) const {
    POINT off = m_core.OffsetInTopLevel(h);
    Region vis(Rect(off.x, off.y, off.x + Rec(h)->width(), off.y + Rec(h)->height()));
    if (Rec(h)->isChild() && Rec(h)->region) {
        Region rg = *Rec(h)->region;
        rg.offset(off.x, off.y);
        vis = vis.intersect(rg);
    }
    for (HWND w = h; Rec(w)->isChild(); w = Rec(w)->parent) {
        // One hidden child window on the way up leaves nothing to draw on.
        if (!(Rec(w)->style & WS_VISIBLE)) return Region();
        HWND parent = Rec(w)->parent;
        POINT poff = m_core.OffsetInTopLevel(parent);
        vis = vis.intersect(Region(Rect(poff.x, poff.y, poff.x + Rec(parent)->width(), poff.y + Rec(parent)->height())));
        if (Rec(parent)->isChild() && Rec(parent)->region) {
            Region rg = *Rec(parent)->region;
            rg.offset(poff.x, poff.y);
            vis = vis.intersect(rg);
        }
        // Siblings above never get covered.
        for (HWND s : Rec(parent)->children) {
            // The child list runs from top to bottom, so those listed before w cover it and those
            // after do not. If w spans x 0 to 100 and an earlier sibling of equal height spans 50
            // to 150, w keeps 0 to 50.
            if (s == w) break;
            if (!(Rec(s)->style & WS_VISIBLE)) continue;
            Region sr(Rect(poff.x + Rec(s)->rect.left, poff.y + Rec(s)->rect.top, poff.x + Rec(s)->rect.right,
                           poff.y + Rec(s)->rect.bottom));
            if (Rec(s)->region) {
                Region rg = *Rec(s)->region;
                rg.offset(poff.x + Rec(s)->rect.left, poff.y + Rec(s)->rect.top);
                sr = sr.intersect(rg);
            }
            vis = vis.subtract(sr);
        }
    }
    // This applies to the window being drawn on, not to its ancestors: the flag protects children
    // from their own parent's drawing.
    if (Rec(h)->style & WS_CLIPCHILDREN) {
        for (HWND c : Rec(h)->children) {
            if (!(Rec(c)->style & WS_VISIBLE)) continue;
            Region cr(Rect(off.x + Rec(c)->rect.left, off.y + Rec(c)->rect.top, off.x + Rec(c)->rect.right, off.y + Rec(c)->rect.bottom));
            if (Rec(c)->region) {
                Region rg = *Rec(c)->region;
                rg.offset(off.x + Rec(c)->rect.left, off.y + Rec(c)->rect.top);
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
            m_screenScratch = MakeImageSurface(CAIRO_FORMAT_ARGB32, std::max<int>(1, s.cx), std::max<int>(1, s.cy));
        }
        auto* dc = new DeviceContext(m_screenScratch.get());  // freed by ReleaseDC
        dc->setDisplay(true);
        LiveDcs().insert(dc);
        return dc;
    }
    if (!m_core.IsLocal(h)) return nullptr;
    HWND top = m_core.TopLevel(h);
    if (!Rec(top)->picture) ResizePicture(top);
    POINT off = m_core.OffsetInTopLevel(h);
    Region vis = VisibleRegion(h);
    // The picture can differ in size from the window until the next resize, so drawing is also
    // limited to the surface that exists.
    vis = vis.intersect(Region(Rect(0, 0, cairo_image_surface_get_width(Rec(top)->picture.get()),
                                    cairo_image_surface_get_height(Rec(top)->picture.get()))));
    if (clip) vis = vis.intersect(Region(Rect(off.x + clip->left, off.y + clip->top, off.x + clip->right,
                                              off.y + clip->bottom)));
    DeviceContext* dc;
    // An empty or rectangular region can be the DC's clip directly, so drawing goes straight into
    // the picture and the hook has just to present it.
    if (vis.complexity() != COMPLEXREGION) {
        RECT c = vis.bounds();
        // Freed by ReleaseDC, which runs the hook.
        dc = new DeviceContext(Rec(top)->picture.get(), off.x, off.y, &c, [this, top, c] {
            // The window may have been destroyed while the DC was out. An empty clip has no width
            // and presents nothing.
            if (m_core.IsLocal(top) && c.right > c.left) Present(top, &c);
        });
    } else {
        // A clip that is not one rectangle: draw on a copy of the bounding
        // box, then copy back through the region.
        RECT bb = vis.bounds();
        int w = bb.right - bb.left, hh = bb.bottom - bb.top;
        CairoSurfacePtr temp = MakeImageSurface(CAIRO_FORMAT_ARGB32, w, hh);
        cairo_surface_flush(Rec(top)->picture.get());
        {
            CairoPtr cr = MakeCairo(temp.get());
            cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
            // The copy starts with the current pixels, so drawing blends with what is there and
            // untouched parts go back unchanged. With bb.left at 40, picture column 40 lands in
            // column 0 of the copy, and a window origin at 50 becomes 10.
            cairo_set_source_surface(cr.get(), Rec(top)->picture.get(), -bb.left, -bb.top);
            cairo_paint(cr.get());
        }
        // The hook keeps its own reference to the copy for as long as it
        // lives, run or not.
        std::shared_ptr<cairo_surface_t> keep(cairo_surface_reference(temp.get()), CairoSurfaceDestroyer());
        dc = new DeviceContext(temp.get(), off.x - bb.left, off.y - bb.top, nullptr, [this, top, keep, vis, bb] {
            if (m_core.IsLocal(top) && Rec(top)->picture) {
                cairo_surface_flush(keep.get());
                CairoPtr context = MakeCairo(Rec(top)->picture.get());
                cairo_t* cr = context.get();
                for (const RECT& r : vis.rects()) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
                cairo_clip(cr);
                // Replaces the pixels, alpha included. Blending the copy over its own origin would
                // apply translucent pixels twice.
                cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
                cairo_set_source_surface(cr, keep.get(), bb.left, bb.top);
                cairo_paint(cr);
                context.reset();
                cairo_surface_mark_dirty(Rec(top)->picture.get());
                Present(top, &bb);
            }
        });
    }
    LiveDcs().insert(dc);
    return dc;
}

bool Painter::ReleaseDC(HDC dc) {
    auto& dcs = LiveDcs();
    auto it = dcs.find(dc);
    // A DC that did not come from GetDC, or one already released, is refused here before the
    // delete.
    if (it == dcs.end()) return false;
    dcs.erase(it);
    delete dc;  // runs the release hook: the pixels reach the screen now
    return true;
}

HDC Painter::BeginPaint(HWND h, PAINTSTRUCT* ps) {
    if (!m_core.IsLocal(h) || !ps) return nullptr;
    RECT rc = Rec(h)->hasUpdate ? Rec(h)->update : RECT();
    bool erase = Rec(h)->updateErase;
    bool frame = Rec(h)->frameDirty;
    // The state is cleared before any message is sent, so an Invalidate made by the WM_NCPAINT or
    // WM_ERASEBKGND handler counts as new and stays due.
    Rec(h)->hasUpdate = false;
    Rec(h)->updateErase = false;
    Rec(h)->frameDirty = false;
    HDC dc = GetDC(h, &rc);
    if (frame) m_core.Send(h, WM_NCPAINT, 1, 0);
    bool erased = false;
    if (erase && m_core.IsLocal(h)) erased = m_core.Send(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
    ps->hdc = dc;
    // Tells the painter to erase the background itself when the handler returned zero for
    // WM_ERASEBKGND.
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
    if (Rec(top)->picture && (Rec(top)->width() <= 0 || Rec(top)->height() <= 0)) return;
    int w = std::max(1, Rec(top)->width()), h = std::max(1, Rec(top)->height());
    if (Rec(top)->picture && cairo_image_surface_get_width(Rec(top)->picture.get()) == w &&
        cairo_image_surface_get_height(Rec(top)->picture.get()) == h)
        return;
    CairoSurfacePtr pic(NewPictureSurface(w, h));
    if (Rec(top)->picture) {
        cairo_surface_flush(Rec(top)->picture.get());
        CairoPtr cr = MakeCairo(pic.get());
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
        // The old pixels stay at the top left. Going from 100x100 to 150x80 keeps 100x80 of them,
        // and the 50 new columns on the right become transparent.
        cairo_set_source_surface(cr.get(), Rec(top)->picture.get(), 0, 0);
        cairo_paint(cr.get());
    }
    Rec(top)->picture = std::move(pic);
}

// While there is no picture, Present shows nothing; the next GetDC or Replace makes a new one.
void Painter::DropPicture(HWND top) {
    Rec(top)->picture.reset();
}

void Painter::Present(HWND top, const RECT* r) {
    if (!m_core.IsLocal(top) || Rec(top)->isChild() || !Rec(top)->native || !Rec(top)->picture) return;
    if (!(Rec(top)->style & WS_VISIBLE) || Rec(top)->iconic) return;
    // An empty window keeps its old, larger picture; nothing of it shows.
    if (Rec(top)->width() <= 0 || Rec(top)->height() <= 0) return;
    // Brings the picture to the window's size first, so the rectangles passed to the backend lie
    // inside it.
    if (cairo_image_surface_get_width(Rec(top)->picture.get()) != Rec(top)->width() ||
        cairo_image_surface_get_height(Rec(top)->picture.get()) != Rec(top)->height())
        ResizePicture(top);
    RECT all = Rect(0, 0, Rec(top)->width(), Rec(top)->height());
    RECT area = all;
    if (r && !Intersect(*r, all, &area)) return;
    cairo_surface_flush(Rec(top)->picture.get());
    if (Rec(top)->region) {
        // Outside its region a window shows nothing: send only what lies
        // inside. A thin shape (a frame around a large area) is then a few
        // small rectangles instead of the whole picture; a shape of many
        // rectangles (rounded corners) goes as its bounding box in one call.
        const Region inside = Rec(top)->region->intersect(Region(area));
        if (inside.empty()) return;
        const std::vector<RECT> parts = inside.rects();
        if (parts.size() <= kMaxPresentParts) {
            for (const RECT& part : parts) m_core.backend().Present(Rec(top)->native, Rec(top)->picture.get(), part);
            return;
        }
        area = inside.bounds();
    }
    m_core.backend().Present(Rec(top)->native, Rec(top)->picture.get(), area);
}

// The update must contain the whole area for the call to be skipped. With (0,0,200,100) pending,
// presenting (0,0,200,120) goes ahead in full. A pending paint for the frame alone has an empty
// rectangle and holds back no real area.
void Painter::PresentUnlessPainting(HWND top, const RECT* r) {
    if (!m_core.IsLocal(top)) return;
    const auto* w = Rec(top);
    if (w->hasUpdate && (w->style & WS_VISIBLE)) {
        const RECT all = Rect(0, 0, w->width(), w->height());
        const RECT& area = r ? *r : all;
        const RECT& u = w->update;
        if (u.left <= area.left && u.top <= area.top && u.right >= area.right && u.bottom >= area.bottom) return;
    }
    Present(top, r);
}

// The caller must pass an existing top-level window, as its record is used here without a check.
void Painter::Replace(HWND top, cairo_surface_t* src, int srcX, int srcY, int dstX, int dstY, int w, int h) {
    if (!Rec(top)->picture) ResizePicture(top);
    cairo_surface_flush(src);
    {
        CairoPtr context = MakeCairo(Rec(top)->picture.get());
        cairo_t* cr = context.get();
        cairo_rectangle(cr, dstX, dstY, w, h);
        // Without this clip the source operator would also clear the picture outside the target
        // rectangle, wherever src has no pixels.
        cairo_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        // The offset places src so that its pixel srcX lands on dstX: with srcX 10 and dstX 30,
        // src starts at 20 and its column 10 falls on 30.
        cairo_set_source_surface(cr, src, dstX - srcX, dstY - srcY);
        cairo_paint(cr);
    }
    RECT r = Rect(dstX, dstY, dstX + w, dstY + h);
    Present(top, &r);
}

}  // namespace ktwin
