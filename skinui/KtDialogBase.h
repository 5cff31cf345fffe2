#pragma once
// The skinned dialog: a borderless popup whose whole client area is drawn
// by its CKtUIManager, with a drawn caption bar and frame, a close button,
// OK and Cancel text buttons, dragging by the caption bar, a fade-in when it
// opens and a fade-out when it closes.
//
// A derived dialog adds its controls in CreateControls (after calling the
// base's), places them in LayoutControls (after the base's; called again on
// every WM_SIZE) and handles their WM_COMMAND and notifications in its own
// message map:
//
//     class CMyDlg : public CKtDialogBase {
//     public:
//         explicit CMyDlg(CWnd* parent) : CKtDialogBase(parent) {}
//     protected:
//         void CreateControls() override {
//             CKtDialogBase::CreateControls();
//             m_pUIManager->AddControl(60, new CKtCheck, CTRLKIND_CHECK);
//         }
//         ...
//     };
//     CMyDlg dlg(this);
//     dlg.DoModal();
//     if (dlg.GetResult() == IDOK) ...
//
// Ownership: the dialog owns its manager from construction until its window
// is destroyed (WM_DESTROY); the manager owns the controls. UI thread only;
// the fade-out sleeps on that thread (at most about 300 ms).

#include "KtUIManager.h"

#include "mfc/CDialog.h"
#include "mfc/Mfc.h"

#include <memory>

// The empty skinned template: a 374 x 188 popup without caption or border.
// The framework registers it when its library loads.
constexpr UINT IDD_KTDIALOG = 129;

class CKtDialogBase : public CDialog {
public:
    // Identifiers of the fixed controls (those of IDOK and IDCANCEL, so that
    // CDialog's command handling closes the dialog) and the fade-in timer.
    enum : int { IDC_KTCLOSE = 2 };
    enum : UINT_PTR { TimerFadeIn = 256 };
    enum : UINT { FadeStepMs = 50 };
    enum : int { FadeStep = 50 };
    // The caption band: clicks in it drag the window, except the rightmost
    // 25 pixels (where the close button sits). Height of the caption bar.
    enum : int { CaptionHeight = 30, CaptionRightMargin = 25 };

    // The empty skinned template 129.
    explicit CKtDialogBase(CWnd* pParent = nullptr);
    CKtDialogBase(UINT nIDTemplate, CWnd* pParent);
    ~CKtDialogBase() override;

    // ---- virtual operations added to CDialog's, in this order ----
    // Creates and registers the close button (image "skin/btn/dia-close.png",
    // 4 frames, keeps its background), "OK" (1) and "Cancel" (2) text
    // buttons with font id 2. Derived dialogs call it first.
    virtual void CreateControls();
    // Close button at (right - 20, 3) 16 x 16; OK at (right - 75, bottom -
    // 30) and Cancel at (right - 150, bottom - 30), both 65 x 20. Nothing is
    // placed when the close button is missing.
    virtual void LayoutControls();
    // UM_PAINTBACKGROUND: WPARAM is the Gdiplus::Graphics* of the manager's
    // picture. Draws the caption bar, the title and the frame.
    virtual LRESULT OnPaintBackground(WPARAM wParam, LPARAM lParam);
    // UM_MENUCOMMAND: LPARAM is the chosen item; sent on as WM_COMMAND.
    virtual LRESULT OnMenuCommand(WPARAM wParam, LPARAM lParam);
    // UM_COMBOSELCHANGE: 0 here; dialogs with combo boxes replace it.
    virtual LRESULT OnComboSelChange(WPARAM wParam, LPARAM lParam);

    // 1 after OK, 2 after Cancel (the default); derived dialogs may store
    // other codes.
    int GetResult() const { return m_nResult; }
    // The manager (null once the window has been destroyed).
    CKtUIManager* GetUIManager() const { return m_pUIManager.get(); }
    // The current window opacity, 0..255.
    int GetAlpha() const { return m_nAlpha; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint point);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDrawItemStruct);
    afx_msg void OnMeasureItem(int nIDCtl, MEASUREITEMSTRUCT* lpMeasureItemStruct);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    // Steps the opacity down to 0 (50 every 50 ms), blocking.
    void FadeOut();
    // Offers a mouse message to the controls.
    void Relay(UINT message, CPoint point);

    std::unique_ptr<CKtUIManager> m_pUIManager;
    BOOL m_bTracking = FALSE;  // a WM_MOUSELEAVE notification is requested
    int m_nAlpha = 0;          // current window opacity, 0..255
    int m_nResult = IDCANCEL;
};

// Makes `hWnd` a layered window (WS_EX_LAYERED) with the constant opacity
// `alpha` (0..255, clamped).
void SetWindowAlpha(HWND hWnd, int alpha);
