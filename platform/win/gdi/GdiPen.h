#pragma once
// A GDI pen (HPEN): style (PS_*), width in pixels, colour.

#include "gdi/GdiObject.h"

class GdiPen : public GdiObject {
public:
    GdiPen(int style, int width, COLORREF color)
        : m_style(style), m_width(width < 1 ? 1 : width), m_color(color & 0xFFFFFF) {}

    int style() const { return m_style; }
    int width() const { return m_width; }
    COLORREF color() const { return m_color; }
    bool isNull() const { return m_style == 5; }  // PS_NULL

private:
    int m_style;
    int m_width;
    COLORREF m_color;
};
