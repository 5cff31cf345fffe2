#pragma once
// Window regions (HRGN): sets of pixels kept as horizontal bands of
// half-open spans. Used by SetWindowRgn (shaping and click-through) and by
// the window core for clipping. A region object is a GdiObject, so
// DeleteObject frees it.

#include "WinTypes.h"
#include "gdi/GdiObject.h"
#include "gdi/GdiTypes.h"

#include <vector>

namespace ktwin {

class Region : public GdiObject {
public:
    struct Span {
        int x1, x2;  // [x1, x2)
    };
    struct Band {
        int y1, y2;  // [y1, y2)
        std::vector<Span> spans;  // sorted, disjoint, not touching
    };

    Region() = default;
    explicit Region(const RECT& r);
    static Region FromRects(const std::vector<RECT>& rects);
    // Polygon with ALTERNATE (even-odd) or WINDING fill; a pixel belongs to
    // the region when its centre lies inside.
    static Region Polygon(const POINT* pts, int count, int fillMode);
    // Rectangle with elliptic corners of width w and height h.
    static Region RoundRect(const RECT& r, int w, int h);

    bool empty() const { return m_bands.empty(); }
    bool contains(int x, int y) const;
    RECT bounds() const;  // all zero when empty
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int complexity() const;
    std::vector<RECT> rects() const;
    const std::vector<Band>& bands() const { return m_bands; }
    void offset(int dx, int dy);

    enum class Op { And, Or, Xor, Diff };
    static Region Combine(const Region& a, const Region& b, Op op);
    Region intersect(const Region& o) const { return Combine(*this, o, Op::And); }
    Region unite(const Region& o) const { return Combine(*this, o, Op::Or); }
    Region subtract(const Region& o) const { return Combine(*this, o, Op::Diff); }

    bool operator==(const Region& o) const;

private:
    void addRow(int y1, int y2, std::vector<Span> spans);  // appends, coalescing
    std::vector<Band> m_bands;  // sorted by y, disjoint
};

}  // namespace ktwin

// The handle-based calls. The returned HRGN is owned by the caller until it
// is given to SetWindowRgn (which takes it) or freed with DeleteObject.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* r);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h);
HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode);
// dst = src1 op src2 (RGN_COPY: dst = src1). Returns the result's
// complexity, or ERROR.
int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode);
BOOL PtInRegion(HRGN rgn, int x, int y);
int GetRgnBox(HRGN rgn, RECT* box);
int OffsetRgn(HRGN rgn, int dx, int dy);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
BOOL EqualRgn(HRGN a, HRGN b);
// The region object behind a handle, or nullptr when it is not a region.
ktwin::Region* RegionFromHandle(HRGN rgn);
