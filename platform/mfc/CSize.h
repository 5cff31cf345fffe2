/*
 * Adds construction, comparison and per-component arithmetic to SIZE without new fields.
 */
#pragma once
// A SIZE with constructors and arithmetic.

#include "WinTypes.h"

class CSize : public SIZE {
public:
    CSize() = default;
    CSize(int initCX, int initCY) {
        cx = initCX;
        cy = initCY;
    }
    CSize(const SIZE& s) : SIZE(s) {}  // NOLINT

    bool operator==(const SIZE& s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(const SIZE& s) const { return !(*this == s); }
    CSize operator+(const SIZE& s) const { return CSize(cx + s.cx, cy + s.cy); }
    // Negative results are kept: (2, 3) minus (5, 1) gives (-3, 2).
    CSize operator-(const SIZE& s) const { return CSize(cx - s.cx, cy - s.cy); }
};
