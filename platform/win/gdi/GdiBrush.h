#pragma once
// A GDI brush (HBRUSH): a solid colour, or the null brush that paints nothing.

#include "gdi/GdiObject.h"

class GdiBrush : public GdiObject {
public:
    explicit GdiBrush(COLORREF color, bool null = false) : m_color(color & 0xFFFFFF), m_null(null) {}

    COLORREF color() const { return m_color; }
    bool isNull() const { return m_null; }

private:
    COLORREF m_color;
    bool m_null;
};
