/*
 * Holds one colour and sets it as the cairo source; Clone returns a separate brush that the caller
 * owns.
 */
#pragma once
// A brush of one colour (alpha included).

#include "gdiplus/Brush.h"
#include "gdiplus/Color.h"

namespace Gdiplus {

class SolidBrush : public Brush {
public:
    explicit SolidBrush(const Color& color) : m_color(color) {}

    Brush* Clone() const override { return new SolidBrush(m_color); }
    Status GetColor(Color* color) const {
        if (!color) return InvalidParameter;
        *color = m_color;
        return Ok;
    }
    Status SetColor(const Color& color) {
        m_color = color;
        return Ok;
    }

    void applySource(cairo_t* cr) const override {
        // Cairo takes straight, not premultiplied, components from 0 to 1, so each 8-bit channel
        // is divided by 255: 128 becomes about 0.502.
        cairo_set_source_rgba(cr, m_color.GetR() / 255.0, m_color.GetG() / 255.0, m_color.GetB() / 255.0,
                              m_color.GetA() / 255.0);
    }

private:
    Color m_color;
};

}  // namespace Gdiplus
