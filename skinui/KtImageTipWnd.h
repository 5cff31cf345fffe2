#pragma once
// A small translucent popup (constant opacity 180) that shows a picture
// beside the mouse pointer: the picture stretched over the window with an
// orange frame, or, without a picture, an orange box. The window title,
// when set, is drawn as a caption in "Arial" 11 px. All drawing happens
// while the background is erased; the picture file is read anew each time.
//
// Usage: Create(owner) once, SetImagePath, MoveWindow to the pointer +
// (10, 20) at 40 x 40, ShowWindow(SW_SHOWNOACTIVATE); ShowWindow(SW_HIDE)
// to hide. UI thread only.

#include "gdiplus/GdiPlus.h"
#include "mfc/CString.h"
#include "mfc/CWnd.h"

class CKtImageTipWnd : public CWnd {
public:
    enum : BYTE { Opacity = 180 };

    CKtImageTipWnd();
    ~CKtImageTipWnd() override = default;

    // The hidden tool popup owned by `owner`, with an empty title.
    BOOL Create(HWND owner);
    void SetImagePath(const wchar_t* path) { m_strImagePath = path ? path : L""; }
    const CString& GetImagePath() const { return m_strImagePath; }
    Gdiplus::Color GetAccentColor() const { return m_clrAccent; }
    // Draws the tip's picture for a client area of w x h on `g`.
    void DrawTip(Gdiplus::Graphics* g, int w, int h);

protected:
    afx_msg int OnCreate(CREATESTRUCTW* cs);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

    CString m_strImagePath;      // empty: no picture
    Gdiplus::Color m_clrAccent;  // frame, caption and box colour
};
