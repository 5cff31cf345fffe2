#pragma once
// The popup window of a combo box: a tool popup owned by the combo box's
// owner, with its own UI manager holding one control, the list (id 100,
// kind 8), which keeps the popup's keyboard focus. It fades in and out in
// steps of 50 of opacity every 50 ms (timers 1 and 2) and fades out as
// soon as it is deactivated, so any click outside closes it.
//
// Ownership: the combo box owns this object; the window owns its manager
// (destroyed with the window), which owns the list. UI thread only.

#include "KtUIManager.h"

#include "mfc/CWnd.h"

#include <memory>

class CKtComboBox;
class CKtComboBoxList;

class CKtComboBoxWnd : public CWnd {
public:
    enum : UINT_PTR { TimerFadeIn = 1, TimerFadeOut = 2 };
    enum : UINT { FadeStepMs = 50 };
    enum : int { ListId = 100 };

    explicit CKtComboBoxWnd(CKtComboBox* combo);
    ~CKtComboBoxWnd() override;

    // The hidden popup owned by `owner` (the combo box's owner window).
    BOOL Create(HWND owner);
    // Called with the chosen entry: the combo box takes its text and its
    // owner gets UM_COMBOSELCHANGE.
    virtual void OnSelectItem(int index);
    // SW_HIDE fades out then hides; any other command shows and fades in.
    void ShowFaded(int cmdShow);

    CKtComboBoxList* GetList() const { return m_pList; }
    CKtUIManager* GetUIManager() const { return m_pUIManager.get(); }
    CKtComboBox* GetComboBox() const { return m_pCombo; }
    int GetAlpha() const { return m_nAlpha; }

    // Key downs other than Tab go to the manager (the list).
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    afx_msg int OnCreate(CREATESTRUCTW* cs);
    afx_msg void OnDestroy();
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint point);
    afx_msg void OnMeasureItem(int nIDCtl, MEASUREITEMSTRUCT* lpMeasureItemStruct);
    afx_msg void OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDrawItemStruct);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

    void Relay(UINT message, CPoint point);

    BOOL m_bTracking = FALSE;
    std::unique_ptr<CKtUIManager> m_pUIManager;
    CKtComboBoxList* m_pList = nullptr;  // owned by the manager
    CKtComboBox* m_pCombo;               // not owned
    int m_nAlpha = 0;
};
