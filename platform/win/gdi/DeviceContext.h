#pragma once
// A device context: a drawing target (a cairo image surface) plus the GDI
// state selected into it. Window DCs, memory DCs and DCs on GDI+ bitmaps are
// all this one type.

#include "WinTypes.h"

#include <cairo.h>
#include <functional>

struct DeviceContext {
    // Draws onto `surface` (ARGB32 image surface; a reference is taken).
    // Logical (0, 0) lands at (originX, originY) of the surface; drawing is
    // clipped to `clip` (surface coordinates) when given. `onRelease` runs
    // when the DC is released or deleted, e.g. to push a window's pixels to
    // the screen.
    DeviceContext(cairo_surface_t* surface, int originX = 0, int originY = 0, const RECT* clip = nullptr,
                  std::function<void()> onRelease = {});
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    cairo_surface_t* surface() const { return m_surface; }
    int originX() const { return m_originX; }
    int originY() const { return m_originY; }
    bool hasClip() const { return m_hasClip; }
    const RECT& clip() const { return m_clip; }

    // A fresh cairo context with the DC's origin and clip applied. The caller
    // owns it (cairo_destroy).
    cairo_t* NewCairo() const;

    // Runs the release hook once (ReleaseDC / DeleteDC / EndPaint).
    void Release();

    // A display DC (GetDC(NULL), CreateDC("DISPLAY")): its pixels are read
    // live from the screen (CaptureScreenRect) when it is a copy source.
    bool isDisplay() const { return m_isDisplay; }
    void setDisplay(bool v) { m_isDisplay = v; }

private:
    cairo_surface_t* m_surface;
    int m_originX;
    int m_originY;
    bool m_hasClip = false;
    bool m_isDisplay = false;
    RECT m_clip;
    std::function<void()> m_onRelease;
};
