/*
 * Regions are stored as horizontal bands, top to bottom, each with a sorted list of x spans; all
 * ranges include their start and exclude their end. Shapes are built row by row through addRow,
 * which joins equal neighbouring rows, and Combine merges two regions strip by strip. This gives
 * each pixel set exactly one form, and lookup, bounds and comparison depend on it. The functions
 * at the end wrap Region objects as HRGN handles.
 */
#include "Region.h"

#include <algorithm>
#include <cmath>

namespace ktwin {

namespace {

RECT Normalized(const RECT& r) {
    RECT n;
    n.left = std::min(r.left, r.right);
    n.right = std::max(r.left, r.right);
    n.top = std::min(r.top, r.bottom);
    n.bottom = std::max(r.top, r.bottom);
    return n;
}

using Spans = std::vector<Region::Span>;

// Combines two sorted span lists with a boolean operation.
Spans CombineSpans(const Spans& a, const Spans& b, Region::Op op) {
    // Every span edge of both lists becomes a cut. Between two neighbouring cuts neither list
    // changes, so testing the left end decides the whole piece. For [0,10) and [5,15) the cuts are
    // 0, 5, 10, 15: And gives [5,10), Or [0,15), Xor [0,5) and [10,15), Diff [0,5).
    std::vector<int> xs;
    xs.reserve((a.size() + b.size()) * 2);
    for (auto& s : a) {
        xs.push_back(s.x1);
        xs.push_back(s.x2);
    }
    for (auto& s : b) {
        xs.push_back(s.x1);
        xs.push_back(s.x2);
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    Spans out;
    // Both indexes only move forward, since the cuts ascend and the inputs are sorted. Each one
    // skips the spans that end at or before x.
    size_t ia = 0, ib = 0;
    // Written as i + 1 < size because size() - 1 would wrap around for an empty list.
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        int x = xs[i];
        while (ia < a.size() && a[ia].x2 <= x) ++ia;
        while (ib < b.size() && b[ib].x2 <= x) ++ib;
        bool inA = ia < a.size() && a[ia].x1 <= x;
        bool inB = ib < b.size() && b[ib].x1 <= x;
        bool in = false;
        switch (op) {
        case Region::Op::And: in = inA && inB; break;
        case Region::Op::Or: in = inA || inB; break;
        case Region::Op::Xor: in = inA != inB; break;
        case Region::Op::Diff: in = inA && !inB; break;
        }
        if (!in) continue;
        // A piece that touches the previous span extends it, so the result never holds two spans
        // that meet.
        if (!out.empty() && out.back().x2 == x)
            out.back().x2 = xs[i + 1];
        else
            out.push_back({x, xs[i + 1]});
    }
    return out;
}

bool SameSpans(const Spans& a, const Spans& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x1 != b[i].x1 || a[i].x2 != b[i].x2) return false;
    return true;
}

// Spans of `r` in row y (empty when no band covers it).
const Spans* SpansAt(const std::vector<Region::Band>& bands, int y) {
    // Finds the first band ending below y, which needs sorted bands. That band may still start
    // further down: with bands [0,10) and [20,30), y = 10 finds the second, and the y1 test
    // rejects it.
    auto it = std::upper_bound(bands.begin(), bands.end(), y,
                               [](int v, const Region::Band& b) { return v < b.y2; });
    if (it != bands.end() && it->y1 <= y) return &it->spans;
    return nullptr;
}

// Pixel columns whose centres lie in [xa, xb).
Region::Span PixelSpan(double xa, double xb) {
    // Column x has its centre at x + 0.5, so the first one inside is ceil(xa - 0.5). For [1.5,
    // 4.5) this gives 1 to 4, the columns 1, 2 and 3. Two shapes sharing an edge never both claim
    // a column. The result can be empty, and callers test for that.
    return {static_cast<int>(std::ceil(xa - 0.5)), static_cast<int>(std::ceil(xb - 0.5))};
}

}  // namespace

Region::Region(const RECT& r0) {
    RECT r = Normalized(r0);
    // Swapped edges are accepted; a rectangle without width or height leaves the region empty,
    // with no band.
    if (r.right > r.left && r.bottom > r.top) m_bands.push_back({r.top, r.bottom, {{r.left, r.right}}});
}

Region Region::FromRects(const std::vector<RECT>& rects) {
    Region out;
    for (auto& r : rects) out = Combine(out, Region(r), Op::Or);
    return out;
}

// Rows must arrive from top to bottom without overlap. Empty rows are dropped, so each stored band
// has at least one span, and bounds() can use front() and back() unchecked. A row that touches the
// last band and has the same spans only extends it.
void Region::addRow(int y1, int y2, Spans spans) {
    if (spans.empty() || y2 <= y1) return;
    if (!m_bands.empty() && m_bands.back().y2 == y1 && SameSpans(m_bands.back().spans, spans)) {
        m_bands.back().y2 = y2;
        return;
    }
    m_bands.push_back({y1, y2, std::move(spans)});
}

Region Region::Combine(const Region& a, const Region& b, Op op) {
    // Same method as for spans, now with the band edges as cuts: within one strip neither region
    // changes, so its top row stands for all of it.
    std::vector<int> ys;
    for (auto& band : a.m_bands) {
        ys.push_back(band.y1);
        ys.push_back(band.y2);
    }
    for (auto& band : b.m_bands) {
        ys.push_back(band.y1);
        ys.push_back(band.y2);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    static const Spans kNone;
    // The result is built separately and the inputs stay untouched, so a caller may assign it to
    // one of the operands.
    Region out;
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        const Spans* sa = SpansAt(a.m_bands, ys[i]);
        const Spans* sb = SpansAt(b.m_bands, ys[i]);
        // None of the four operations makes a pixel inside from two outside ones, so the strip can
        // be skipped. If only one side is missing, an empty list stands in for it.
        if (!sa && !sb) continue;
        out.addRow(ys[i], ys[i + 1], CombineSpans(sa ? *sa : kNone, sb ? *sb : kNone, op));
    }
    return out;
}

Region Region::Polygon(const POINT* pts, int count, int fillMode) {
    Region out;
    if (!pts || count < 3) return out;
    int minY = pts[0].y, maxY = pts[0].y;
    for (int i = 1; i < count; ++i) {
        minY = std::min<int>(minY, pts[i].y);
        maxY = std::max<int>(maxY, pts[i].y);
    }
    struct Crossing {
        double x;
        int dir;
    };
    std::vector<Crossing> xs;
    for (int y = minY; y < maxY; ++y) {
        // Each row is sampled at its pixel centre. Vertices have integer coordinates, so a
        // scanline never passes exactly through one, and a corner is not counted twice.
        double yc = y + 0.5;
        xs.clear();
        for (int i = 0; i < count; ++i) {
            const POINT& p0 = pts[i];
            // The modulo closes the polygon with an edge from the last point to the first.
            const POINT& p1 = pts[(i + 1) % count];
            // A horizontal edge crosses no scanline, and its zero height would be the divisor
            // below.
            if (p0.y == p1.y) continue;
            bool down = p0.y < p1.y;
            double ylo = down ? p0.y : p1.y, yhi = down ? p1.y : p0.y;
            if (yc < ylo || yc >= yhi) continue;
            // Fraction of the way along the edge: from (0,0) to (10,10) in row 3, t is 3.5 / 10 =
            // 0.35 and x is 3.5. The direction is kept for the winding count.
            double t = (yc - p0.y) / double(p1.y - p0.y);
            xs.push_back({p0.x + t * (p1.x - p0.x), down ? 1 : -1});
        }
        std::sort(xs.begin(), xs.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        Spans row;
        // Winding mode fills wherever the running sum of directions is not zero. Two nested
        // squares drawn the same way give 1, 2, 1 and are filled solid.
        if (fillMode == WINDING) {
            int wind = 0;
            for (size_t k = 0; k + 1 < xs.size(); ++k) {
                wind += xs[k].dir;
                if (wind != 0) {
                    Span s = PixelSpan(xs[k].x, xs[k + 1].x);
                    if (s.x2 > s.x1) row = CombineSpans(row, {s}, Op::Or);
                }
            }
        } else {
            // Alternate mode fills between crossings 0 and 1, 2 and 3, and so on, so the inner of
            // two nested squares becomes a hole.
            for (size_t k = 0; k + 1 < xs.size(); k += 2) {
                Span s = PixelSpan(xs[k].x, xs[k + 1].x);
                if (s.x2 > s.x1) row = CombineSpans(row, {s}, Op::Or);
            }
        }
        out.addRow(y, y + 1, std::move(row));
    }
    return out;
}

Region Region::RoundRect(const RECT& r0, int w, int h) {
    RECT r = Normalized(r0);
    int width = r.right - r.left, height = r.bottom - r.top;
    // w and h are the full width and height of the corner ellipse, limited to the rectangle. If
    // either is below 2 there is no visible rounding and the plain rectangle is returned.
    w = std::min(std::abs(w), width);
    h = std::min(std::abs(h), height);
    if (w < 2 || h < 2) return Region(r);
    Region out;
    double rx = w / 2.0, ry = h / 2.0;
    for (int y = r.top; y < r.bottom; ++y) {
        // dy is how far the row's centre lies above or below the straight part of the sides; 0
        // means the row has full width.
        double yc = y + 0.5, dy = 0;
        if (yc < r.top + ry)
            dy = r.top + ry - yc;
        else if (yc > r.bottom - ry)
            dy = yc - (r.bottom - ry);
        // Half-width of the ellipse at that height; max() keeps rounding errors from giving sqrt a
        // negative value. For a 10 by 10 circle in row 0, dy is 4.5 and dx about 2.18, so the span
        // 2.82 to 7.18 covers columns 3 to 6.
        double dx = dy > 0 ? rx * std::sqrt(std::max(0.0, 1 - (dy / ry) * (dy / ry))) : rx;
        Span s = PixelSpan(r.left + rx - dx, r.right - rx + dx);
        if (s.x2 > s.x1) out.addRow(y, y + 1, {s});
    }
    return out;
}

bool Region::contains(int x, int y) const {
    const Spans* s = SpansAt(m_bands, y);
    if (!s) return false;
    for (auto& sp : *s)
        if (x >= sp.x1 && x < sp.x2) return true;
    return false;
}

RECT Region::bounds() const {
    RECT r;
    if (m_bands.empty()) return r;
    r.top = m_bands.front().y1;
    r.bottom = m_bands.back().y2;
    r.left = m_bands.front().spans.front().x1;
    r.right = m_bands.front().spans.back().x2;
    // Top and bottom follow from the band order, but any band may reach furthest left or right, so
    // all are visited.
    for (auto& b : m_bands) {
        r.left = std::min(r.left, b.spans.front().x1);
        r.right = std::max(r.right, b.spans.back().x2);
    }
    return r;
}

int Region::complexity() const {
    if (m_bands.empty()) return NULLREGION;
    if (m_bands.size() == 1 && m_bands[0].spans.size() == 1) return SIMPLEREGION;
    return COMPLEXREGION;
}

// One rectangle per span, so they do not overlap and come top to bottom, then left to right.
std::vector<RECT> Region::rects() const {
    std::vector<RECT> out;
    for (auto& b : m_bands)
        for (auto& s : b.spans) {
            RECT r;
            r.left = s.x1;
            r.right = s.x2;
            r.top = b.y1;
            r.bottom = b.y2;
            out.push_back(r);
        }
    return out;
}

// Moving all edges by the same amount keeps order and gaps, so no bands need merging afterwards.
void Region::offset(int dx, int dy) {
    for (auto& b : m_bands) {
        b.y1 += dy;
        b.y2 += dy;
        for (auto& s : b.spans) {
            s.x1 += dx;
            s.x2 += dx;
        }
    }
}

// Comparing the stored bands is enough because equal pixel sets are stored in the same form.
bool Region::operator==(const Region& o) const {
    if (m_bands.size() != o.m_bands.size()) return false;
    for (size_t i = 0; i < m_bands.size(); ++i) {
        if (m_bands[i].y1 != o.m_bands[i].y1 || m_bands[i].y2 != o.m_bands[i].y2) return false;
        if (!SameSpans(m_bands[i].spans, o.m_bands[i].spans)) return false;
    }
    return true;
}

}  // namespace ktwin

using ktwin::Region;

// Gives null for a null handle and for an object of another kind; the functions below rely on this
// as their argument check.
Region* RegionFromHandle(HRGN rgn) { return dynamic_cast<Region*>(rgn); }

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    RECT r;
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    return new Region(r);
}

HRGN CreateRectRgnIndirect(const RECT* r) { return r ? new Region(*r) : nullptr; }

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h) {
    RECT r;
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    return new Region(Region::RoundRect(r, w, h));
}

HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode) {
    // Two points pass this test and give a valid but empty region, since Polygon needs three.
    if (!pts || count < 2) return nullptr;
    return new Region(Region::Polygon(pts, count, fillMode));
}

int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) {
    Region* d = RegionFromHandle(dst);
    Region* a = RegionFromHandle(src1);
    if (!d || !a) return ERROR;
    // A copy is settled before src2 is looked at, so src2 may be null in this mode.
    if (mode == RGN_COPY) {
        *d = *a;
        return d->complexity();
    }
    Region* b = RegionFromHandle(src2);
    if (!b) return ERROR;
    Region::Op op;
    switch (mode) {
    case RGN_AND: op = Region::Op::And; break;
    case RGN_OR: op = Region::Op::Or; break;
    case RGN_XOR: op = Region::Op::Xor; break;
    case RGN_DIFF: op = Region::Op::Diff; break;
    // An unknown mode returns before dst is written, so dst keeps its contents.
    default: return ERROR;
    }
    *d = Region::Combine(*a, *b, op);
    return d->complexity();
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
    Region* r = RegionFromHandle(rgn);
    return r && r->contains(x, y) ? TRUE : FALSE;
}

int GetRgnBox(HRGN rgn, RECT* box) {
    Region* r = RegionFromHandle(rgn);
    if (!r || !box) return ERROR;
    *box = r->bounds();
    return r->complexity();
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
    Region* r = RegionFromHandle(rgn);
    if (!r) return ERROR;
    r->offset(dx, dy);
    return r->complexity();
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
    // The object behind the handle is overwritten in place, so the handle itself stays valid.
    Region* r = RegionFromHandle(rgn);
    if (!r) return FALSE;
    RECT rc;
    rc.left = left;
    rc.top = top;
    rc.right = right;
    rc.bottom = bottom;
    *r = Region(rc);
    return TRUE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
    Region* ra = RegionFromHandle(a);
    Region* rb = RegionFromHandle(b);
    // Two empty regions are equal; a handle that is no region equals nothing, not even itself.
    return ra && rb && *ra == *rb ? TRUE : FALSE;
}
