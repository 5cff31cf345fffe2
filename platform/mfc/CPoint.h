#pragma once
// A POINT with constructors and arithmetic, as handlers receive it.

#include "WinTypes.h"

class CPoint : public POINT {
public:
    CPoint() = default;
    CPoint(int initX, int initY) {
        x = initX;
        y = initY;
    }
    CPoint(const POINT& p) : POINT(p) {}  // NOLINT
    // From a packed LPARAM of a mouse message (signed 16-bit halves).
    explicit CPoint(LPARAM packed) {
        x = GET_X_LPARAM(packed);
        y = GET_Y_LPARAM(packed);
    }

    void Offset(int dx, int dy) {
        x += dx;
        y += dy;
    }
    void Offset(const POINT& p) { Offset(p.x, p.y); }
    void SetPoint(int newX, int newY) {
        x = newX;
        y = newY;
    }

    bool operator==(const POINT& p) const { return x == p.x && y == p.y; }
    bool operator!=(const POINT& p) const { return !(*this == p); }
    CPoint operator+(const POINT& p) const { return CPoint(x + p.x, y + p.y); }
    CPoint operator-(const POINT& p) const { return CPoint(x - p.x, y - p.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
    CPoint& operator+=(const POINT& p) {
        Offset(p);
        return *this;
    }
    CPoint& operator-=(const POINT& p) {
        Offset(-p.x, -p.y);
        return *this;
    }
};
