#pragma once
// The magnifier panel of the region selection overlay: a 210 x 300 child
// window showing the 40 x 40 screen pixels around the pointer enlarged five
// times (a 200 x 200 square) with a cross-hair over the pointer's pixel, the
// pointer's screen coordinates, and two instructions over a gradient.
//
// The background (gradient and instructions) is drawn only when the window
// is erased; the overlay refreshes the live part through DrawLiveView on
// its 10 ms timer. UI thread only.

#include "mfc/CStatic.h"

class CKtFullScreenScaleRegion : public CStatic {
public:
    // Client size, control id.
    static constexpr int kWidth = 210;
    static constexpr int kHeight = 300;
    static constexpr UINT kId = 16;
    // Screen pixels copied around the pointer, and the zoom factor.
    static constexpr int kSource = 40;
    static constexpr int kZoom = 5;

    // Draws the zoom view and the coordinates strip for the current pointer
    // position onto `dc`, a DC of this window (client coordinates).
    void DrawLiveView(HDC dc);
    // The same for a given pointer position (screen pixels).
    void DrawLiveViewAt(HDC dc, POINT cursor);

    // Like a plain static control, the panel does not take the mouse: its
    // pointer messages go to the parent (the overlay) in the parent's
    // coordinates, so drags and the pointer's approach are seen there.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Gradient, background and instructions onto `dc` (client coordinates).
    void DrawBackground(HDC dc, int w, int h);

    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};
