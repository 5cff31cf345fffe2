#pragma once
// Invalidation, painting and composition. Each top-level window owns one
// ARGB picture of its size; the window and all its children draw into it
// through device contexts clipped the way the window tree requires (a
// parent with WS_CLIPCHILDREN never covers its children, one without draws
// over them; siblings above are never covered), and every DC release
// presents the touched rectangle through the backend at once. UI thread only.

#include "WinTypes.h"

#include "cairo/CairoPtr.h"

namespace ktwin {

class Region;
class WindowCore;

class Painter {
public:
    explicit Painter(WindowCore& core) : m_core(core) {}
    ~Painter();

    // Adds `r` (client coordinates; null = all) to the window's update area.
    // Windows without WS_CLIPCHILDREN pass it on to the children it covers.
    void Invalidate(HWND h, const RECT* r, bool erase, bool frame = false);
    void Validate(HWND h, const RECT* r);
    // The next window with a non-empty update area, parents before children.
    HWND NextToPaint(HWND filter) const;
    // Sends WM_PAINT to `h` (and its children) now if they need it.
    void UpdateNow(HWND h);

    HDC BeginPaint(HWND h, PAINTSTRUCT* ps);
    void EndPaint(HWND h, const PAINTSTRUCT* ps);
    // A DC on the window (null = the screen). `clip` further limits drawing
    // (client coordinates).
    HDC GetDC(HWND h, const RECT* clip = nullptr);
    bool ReleaseDC(HDC dc);

    // Top-level pictures.
    void ResizePicture(HWND top);
    void DropPicture(HWND top);
    // Shows `r` (top-level coordinates; null = all) of the top-level's picture.
    void Present(HWND top, const RECT* r);
    // Present, except where a pending WM_PAINT of `top` covers `r` (the
    // whole window when null): its EndPaint presents those pixels, newly
    // drawn, so showing the old ones first would only cost a full copy to
    // the screen and flash the stale picture.
    void PresentUnlessPainting(HWND top, const RECT* r);
    // Copies (srcX, srcY, w, h) of `src` into the picture at (dstX, dstY),
    // replacing what was there (alpha included), then presents it.
    void Replace(HWND top, cairo_surface_t* src, int srcX, int srcY, int dstX, int dstY, int w, int h);

    // What of `h` may be drawn, in top-level coordinates.
    Region VisibleRegion(HWND h) const;

private:
    WindowCore& m_core;
    CairoSurfacePtr m_screenScratch;
};

}  // namespace ktwin
