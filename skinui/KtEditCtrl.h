#pragma once
// The real edit window an edit field (CKtEdit) lays over its rectangle
// while it is being edited: a single-line "EDIT" child of the field's owner
// with the field's id, answering the colour query in the colour scheme's
// colours, selecting all on Ctrl+A and showing a skinned context menu (Cut,
// Copy, Paste, Select All) on a right click. By default it destroys its
// window when it loses the keyboard focus; the text it had then is kept
// for its field (TakeLeftText).
//
// Ownership: the field owns this object; the object outlives its window,
// which may come and go. The object owns its two brushes, its accelerator
// table and its context menu. UI thread only.

#include "mfc/CEdit.h"
#include "mfc/Mfc.h"

#include <memory>

class CKtMenuEx;

class CKtEditCtrl : public CEdit {
    DECLARE_DYNAMIC(CKtEditCtrl)

public:
    // Commands of the context menu (and 103 of the Ctrl+A accelerator).
    enum : UINT { IDM_CUT = 100, IDM_COPY = 101, IDM_PASTE = 102, IDM_SELECTALL = 103 };

    CKtEditCtrl();
    ~CKtEditCtrl() override;

    void SetDestroyOnKillFocus(BOOL destroy) { m_bDestroyOnKillFocus = destroy; }
    BOOL GetDestroyOnKillFocus() const { return m_bDestroyOnKillFocus; }

    // The clipboard helpers: WM_CUT, WM_COPY and WM_PASTE to the window.
    void DoCut() { SendMessage(WM_CUT); }
    void DoCopy() { SendMessage(WM_COPY); }
    void DoPaste() { SendMessage(WM_PASTE); }

    // The text the window held when it destroyed itself on losing the
    // focus; FALSE when there is none (or it was taken already).
    BOOL TakeLeftText(CString* text);
    void DiscardLeftText() { m_bHasLeftText = FALSE; }

    // Ctrl+A selects all; a right-button release shows the context menu.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The context menu (null until first shown), for tests.
    CKtMenuEx* GetContextMenu() const { return m_pContextMenu.get(); }
    // Whether the clipboard holds text that Paste could insert.
    static BOOL CanPaste(HWND owner);

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnMeasureItem(int nIDCtl, MEASUREITEMSTRUCT* lpMeasureItemStruct);
    afx_msg void OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDrawItemStruct);
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

private:
    void SelectAll();
    void ShowContextMenu(POINT screen);
    // The brush of `color`, made again when the colour changed since.
    static HBRUSH Brush(HBRUSH* brush, COLORREF* madeFrom, COLORREF color);

    HBRUSH m_hNormalBrush = nullptr;
    HBRUSH m_hDisabledBrush = nullptr;
    COLORREF m_clrNormalBrush = 0;
    COLORREF m_clrDisabledBrush = 0;
    BOOL m_bDestroyOnKillFocus = TRUE;
    std::unique_ptr<CKtMenuEx> m_pContextMenu;
    HACCEL m_hAccel = nullptr;
    BOOL m_bHasLeftText = FALSE;
    CString m_strLeftText;
};
