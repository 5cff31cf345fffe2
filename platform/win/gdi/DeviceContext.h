#pragma once
// A device context: a drawing target (a cairo image surface) plus the GDI
// state selected into it. Window DCs, memory DCs and DCs on GDI+ bitmaps are
// all this one type. UI thread only.

#include "WinTypes.h"

#include "cairo/CairoPtr.h"

#include <functional>
#include <vector>

class GdiBitmap;
class GdiBrush;
class GdiPen;
class GdiFont;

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

    cairo_surface_t* surface() const { return m_surface.get(); }
    int originX() const { return m_originX; }
    int originY() const { return m_originY; }
    bool hasClip() const { return m_hasClip; }
    const RECT& clip() const { return m_clip; }

    // A fresh cairo context with the DC's origin and clip (the base clip and
    // any clip set with IntersectClipRect / SelectClipRgn) applied.
    CairoPtr NewCairo() const;

    // Runs the release hook once (ReleaseDC / DeleteDC / EndPaint).
    void Release();

    // A display DC (GetDC(NULL), CreateDC("DISPLAY")): its pixels are read
    // live from the screen (CaptureScreenRect) when it is a copy source.
    bool isDisplay() const { return m_isDisplay; }
    void setDisplay(bool v) { m_isDisplay = v; }

    // A memory DC (CreateCompatibleDC) draws into the bitmap selected into
    // it and keeps the alpha it is given; other DCs stand for a screen, which
    // has no alpha, so copies into them come out opaque.
    bool isMemory() const { return m_isMemory; }
    void setMemory(bool v) { m_isMemory = v; }

    // Replaces the drawing target (selecting a bitmap into a memory DC).
    void setSurface(cairo_surface_t* surface);

    // The extra clip in surface coordinates: none, or a union of rectangles
    // (possibly empty, which clips everything away).
    bool hasExtraClip() const { return m_hasExtraClip; }
    const std::vector<RECT>& extraClip() const { return m_extraClip; }
    void setExtraClip(std::vector<RECT> rects);
    void clearExtraClip();
    // Whether surface pixel (x, y) may be drawn: inside the surface, the base
    // clip and the extra clip.
    bool pixelVisible(int x, int y) const;
    // Bounding box of the drawable area in surface coordinates (may be empty).
    RECT visibleBounds() const;

    // The GDI state. Selected objects are not owned; SelectObject keeps
    // their selection counts.
    struct GdiState {
        GdiBitmap* bitmap = nullptr;
        GdiPen* pen = nullptr;
        GdiBrush* brush = nullptr;
        GdiFont* font = nullptr;
        int rop2 = 13;  // R2_COPYPEN
        COLORREF textColor = 0x000000;
        COLORREF bkColor = 0xFFFFFF;
        int bkMode = 2;  // OPAQUE
        int stretchMode = 1;  // BLACKONWHITE
        UINT textAlign = 0;  // TA_LEFT | TA_TOP
        POINT pos;  // current position (MoveToEx / LineTo), logical
    };
    GdiState state;

private:
    CairoSurfacePtr m_surface;  // one reference
    int m_originX;
    int m_originY;
    bool m_hasClip = false;
    bool m_isDisplay = false;
    bool m_isMemory = false;
    bool m_hasExtraClip = false;
    RECT m_clip;
    std::vector<RECT> m_extraClip;
    std::function<void()> m_onRelease;
};
