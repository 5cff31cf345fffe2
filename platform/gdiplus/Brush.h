#pragma once
// Base of the brushes: what fills shapes and text.

#include "gdiplus/GdiplusTypes.h"

#include <cairo.h>

namespace Gdiplus {

class Brush {
public:
    virtual ~Brush() = default;
    virtual Brush* Clone() const = 0;
    Status GetLastStatus() const {
        Status s = m_lastStatus;
        m_lastStatus = Ok;
        return s;
    }

    // Makes this brush the cairo source; the current user space is the
    // drawing's world space.
    virtual void applySource(cairo_t* cr) const = 0;

protected:
    Brush() = default;
    Brush(const Brush&) = default;
    Brush& operator=(const Brush&) = default;
    mutable Status m_lastStatus = Ok;
};

}  // namespace Gdiplus
