/*
 * Extends RECT with construction, measurement, movement and set operations while adding no fields.
 * Most changes work on the four edges in place and do not reorder them, so a rectangle may be
 * reversed until NormalizeRect is called. Emptiness is the shared test: IntersectRect and
 * UnionRect both use it to decide their result.
 */
#pragma once
// A RECT (right and bottom exclusive) with the usual helpers.

#include "CPoint.h"
#include "CSize.h"
#include "WinTypes.h"

#include <algorithm>

class CRect : public RECT {
public:
    CRect() = default;
    CRect(int l, int t, int r, int b) { SetRect(l, t, r, b); }
    CRect(const RECT& r) : RECT(r) {}  // NOLINT
    CRect(const RECT* r) {             // NOLINT
        if (r) static_cast<RECT&>(*this) = *r;
    }
    CRect(const POINT& topLeft, const SIZE& size) {
        SetRect(topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy);
    }
    CRect(const POINT& topLeft, const POINT& bottomRight) {
        SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }

    operator RECT*() { return this; }              // NOLINT
    operator const RECT*() const { return this; }  // NOLINT

    // Negative when the edges are reversed.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division drops the half toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    // Wider than IsRectNull: (5, 5, 5, 9) has no width, so it is empty but not null.
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool PtInRect(const POINT& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

    void SetRect(int l, int t, int r, int b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void OffsetRect(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void OffsetRect(const POINT& p) { OffsetRect(p.x, p.y); }
    // Shifts all four edges by the same distance, so the size is kept.
    void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
    // Both sides move, so the width grows by twice `dx` and the height by twice `dy`.
    void InflateRect(int dx, int dy) {
        left -= dx;
        top -= dy;
        right += dx;
        bottom += dy;
    }
    void InflateRect(int l, int t, int r, int b) {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    // Swaps left/right and top/bottom where they are reversed.
    void NormalizeRect() {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }
    // The overlap of a and b; empty (all zero) when they do not overlap.
    bool IntersectRect(const RECT& a, const RECT& b) {
        // The arguments are computed before any edge is stored, so `a` or `b` may be this
        // rectangle. (0, 0, 10, 10) with (5, 5, 20, 20) gives (5, 5, 10, 10).
        SetRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
        // Rectangles that only touch end up here: right edge 10 against left edge 10 leaves no
        // width.
        if (IsRectEmpty()) {
            SetRectEmpty();
            return false;
        }
        return true;
    }
    // The smallest rectangle holding both; an empty side is ignored.
    bool UnionRect(const RECT& a, const RECT& b) {
        const CRect ra(a), rb(b);
        if (ra.IsRectEmpty()) {
            *this = rb;
        } else if (rb.IsRectEmpty()) {
            *this = ra;
        } else {
            SetRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom));
        }
        // False only when both inputs are empty; this rectangle then holds the edges of `b`.
        return !IsRectEmpty();
    }

    bool operator==(const RECT& r) const {
        return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
    }
    bool operator!=(const RECT& r) const { return !(*this == r); }
};
