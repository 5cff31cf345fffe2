#pragma once
// A small top-most, semi-transparent (alpha 200) tool window that floats
// over everything without taking the focus. Two configurations:
//
// - the size label of the region selection overlay: a box with rounded
//   corners and one line of text, placed with ShowLabel();
// - the area frame of the main window: four L-shaped corner marks (2 pixels
//   thick, 20 long) filled with one colour; everything else of the window
//   is cut away, so clicks and drawing pass through to what lies below.
//
//     CKtToolTipCtrl frame;                  // a member of its owner
//     frame.CreateAreaFrame(RGB(255, 0, 0)); // hidden
//     frame.PlaceAt(rect);                   // screen rectangle of the window
//     frame.ShowNoActivate();  ...  frame.Hide();
//
// The owner owns the object; the window lives as long as the object or its
// owner window. UI thread only.

#include "mfc/CString.h"
#include "mfc/CWnd.h"

class CKtToolTipCtrl : public CWnd {
public:
    CKtToolTipCtrl();
    ~CKtToolTipCtrl() override;

    // The hidden popup: WS_EX_TOPMOST | WS_EX_TOOLWINDOW, WS_POPUP, a class
    // without cursor, brush or icon, no title, an empty rectangle. `owner`
    // may be null (the area frame has none).
    BOOL Create(CWnd* owner);
    // Create() without owner, then the area frame configuration (frame,
    // fill mode, `color`, corner marks). The window stays hidden.
    BOOL CreateAreaFrame(COLORREF color);

    void SetFillMode(BOOL fill) { m_bFillMode = fill; }
    void SetFillColor(COLORREF color) { m_clrFill = color; }

    // Places the window at `screen` (its whole rectangle, screen pixels)
    // without activating it or changing its stacking; repaints it.
    void PlaceAt(const RECT& screen);
    // Shows the window without activating it (nothing when already shown).
    void ShowNoActivate();
    void Hide();

    // Label: stores `text`, sizes the window to the text plus 6 x 4 pixels,
    // keeps it on the screen, moves it to (x, y) and shows it without
    // activating it. A null text does nothing.
    void ShowLabel(LPCWSTR text, int x, int y);
    // Where ShowLabel puts a label of `size` asked for at (x, y) on a screen
    // of `screen` pixels: negative coordinates become 0; the right edge may
    // reach one pixel past the screen, the bottom edge the screen's bottom.
    static POINT ClampLabel(int x, int y, SIZE size, SIZE screen);

    const CString& GetText() const { return m_strText; }

    // Set by the owner after creation, before the window is first sized.
    BOOL m_bFrame = FALSE;       // cut to a frame shape (with fill mode only)
    BOOL m_bCornerMark = FALSE;  // the frame shape is four corner marks

protected:
    // The window region for a client of w x h in the current configuration
    // (null when the window is not shaped); the caller owns it.
    HRGN MakeRegion(int w, int h) const;
    // Draws the client area (w x h) onto `dc`.
    void Draw(HDC dc, int w, int h);

    afx_msg int OnCreate(CREATESTRUCTW* cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

    CString m_strText;
    HFONT m_hFont = nullptr;  // "Arial", 14 pixels; owned
    BOOL m_bFillMode = FALSE;
    COLORREF m_clrFill = 0;
};
