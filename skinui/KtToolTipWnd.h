#pragma once
// The tooltip window of a windowless control: a small translucent popup
// below the control (above it near the bottom of the screen) that fades in
// over 0.6 s and hides itself after 3 s. A layered window updated with
// per-pixel alpha; it is never activated. Owned by its control; UI thread only.

#include "mfc/CString.h"
#include "mfc/CWnd.h"

class CKtToolTipWnd : public CWnd {
public:
    // Window timers.
    enum : UINT_PTR { TimerAutoHide = 1, TimerFadeIn = 2 };
    enum : UINT { AutoHideMs = 3000, FadeStepMs = 100 };

    CKtToolTipWnd() = default;
    ~CKtToolTipWnd() override = default;

    // Creates the hidden popup owned by `owner`.
    BOOL Create(HWND owner);
    // Sets the text, sizes and places the window for the control rectangle
    // `control` (client coordinates of `owner`) and shows it without
    // activating it.
    void Popup(const CString& text, HWND owner, const RECT& control);

    // The text laid out as an "Arial" 14-pixel path, centred, one line per
    // CR LF, no wrapping: the bounds plus 10 pixels each way.
    static SIZE MeasureTip(const CString& text);
    // Top-left corner in screen coordinates for a tip of `tip` size under the
    // control: 10 pixels below it, kept 2 pixels off the right edge of the
    // screen, moved above the control when it would reach the task bar.
    static POINT PlaceTip(HWND owner, const RECT& control, SIZE tip);

    const CString& GetText() const { return m_strText; }
    int GetAlpha() const { return m_nAlpha; }

protected:
    // Draws the picture and hands it to the window with `alpha` as constant opacity.
    void PaintLayered(int alpha);

    afx_msg int OnCreate(CREATESTRUCTW* cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnShowWindow(BOOL show, UINT status);
    DECLARE_MESSAGE_MAP()

    CString m_strText;
    int m_nAlpha = 0;  // current constant opacity, 0..255
};
