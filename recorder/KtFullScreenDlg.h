#pragma once
// The region selection overlay: a modal, top-most window over the whole
// primary screen showing a frozen copy of the screen, on which the user
// drags a rectangle with the left button. A rubber band (XOR outline), a
// size label beside the pointer and a magnifier follow the drag.
//
//     RECT r = {};                 // the caller hides its own window first
//     CKtFullScreenDlg dlg(&r);    // takes the frozen copy
//     dlg.DoModal();
//
// Afterwards `r` holds the last dragged rectangle as dragged (left/top the
// start point, right/bottom the end point: not normalised), or all zeros
// when the user cancelled (Esc, right button) or never dragged. The caller
// owns `r`; it must outlive the dialog. UI thread only.

#include "KtFullScreenScaleRegion.h"
#include "KtToolTipCtrl.h"
#include "OrvaloResources.h"

#include "mfc/CDialog.h"

class CKtFullScreenDlg : public CDialog {
public:
    // The empty popup template the overlay is made from (registered with
    // the program's resources).
    static constexpr UINT IDD = COrvaloResources::kRegionDialog;
    // The magnifier refresh timer and its period.
    static constexpr UINT_PTR kTimerZoom = 1;
    static constexpr UINT kZoomPeriodMs = 10;
    // The magnifier keeps this many pixels between itself and the pointer.
    static constexpr int kMagnifierMargin = 20;
    // The cross-hair cursor resource.
    static constexpr UINT kCursorCrossHair = COrvaloResources::kCursorCrossHair;

    // Copies the primary screen (without the pointer) as the frozen image.
    explicit CKtFullScreenDlg(RECT* result, CWnd* pParent = nullptr);
    ~CKtFullScreenDlg() override;

    // Where the magnifier goes when the pointer at `pt` comes within the
    // margin of its window rectangle `mag` (overlay coordinates) on a screen
    // of `screen`: the top-left corner when it is away from the left edge,
    // else the bottom-right corner. False (and `*to` unchanged) when the
    // pointer is not that close.
    static bool MagnifierJump(const RECT& mag, POINT pt, SIZE screen, POINT* to);

    // For tests: the parts and the frozen picture.
    CKtFullScreenScaleRegion& Magnifier() { return m_scale; }
    CKtToolTipCtrl& SizeLabel() { return m_label; }
    HBITMAP FrozenImage() const { return m_hFrozen; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The band from the start point to `end` in XOR (drawn twice = gone).
    void DrawBand(HDC dc, POINT end);
    // Clears the result and closes with the cancel code.
    void Cancel();
    void ReleaseDrag();

    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnMouseMove(UINT flags, CPoint pt);
    afx_msg void OnLButtonDown(UINT flags, CPoint pt);
    afx_msg void OnLButtonUp(UINT flags, CPoint pt);
    afx_msg void OnRButtonUp(UINT flags, CPoint pt);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    DECLARE_MESSAGE_MAP()

    RECT* m_pRect;
    HBITMAP m_hFrozen = nullptr;  // owned; screen-sized
    SIZE m_screen{0, 0};
    HCURSOR m_hCursor = nullptr;  // owned; loaded on first use
    POINT m_ptStart{0, 0};
    POINT m_ptLast{0, 0};
    bool m_bDown = false;       // the left button went down on the overlay
    bool m_bBandShown = false;  // a band is drawn on the screen now
    CKtFullScreenScaleRegion m_scale;
    CKtToolTipCtrl m_label;
};
