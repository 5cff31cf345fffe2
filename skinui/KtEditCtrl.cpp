/*
 * Answers the messages of the overlaid edit window: colours, Ctrl+A, the right-click menu and the
 * loss of focus. Brushes, accelerator table and menu belong to the object, so they carry over from
 * one window to the next. On focus loss the text is saved before the window goes, and TakeLeftText
 * hands it over later. The menu runs its own message loop with this window as owner, so its
 * measure and draw messages arrive here, and the window may be gone when the loop ends.
 */
#include "KtEditCtrl.h"

#include "ColorScheme.h"
#include "KtMenuEx.h"

IMPLEMENT_DYNAMIC(CKtEditCtrl, CEdit)

BEGIN_MESSAGE_MAP(CKtEditCtrl, CEdit)
    ON_WM_SIZE()
    ON_WM_KILLFOCUS()
    ON_WM_MEASUREITEM()
    ON_WM_DRAWITEM()
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CKtEditCtrl::CKtEditCtrl() {
    ACCEL selectAll;
    selectAll.fVirt = FVIRTKEY | FCONTROL;
    selectAll.key = 'A';
    selectAll.cmd = IDM_SELECTALL;
    m_hAccel = ::CreateAcceleratorTableW(&selectAll, 1);
}

CKtEditCtrl::~CKtEditCtrl() {
    if (m_hNormalBrush) ::DeleteObject(m_hNormalBrush);
    if (m_hDisabledBrush) ::DeleteObject(m_hDisabledBrush);
    if (m_hAccel) ::DestroyAcceleratorTable(m_hAccel);
    if (m_pContextMenu && m_pContextMenu->GetSafeHmenu()) m_pContextMenu->Destroy();
    m_pContextMenu.reset();
}

// Hands the text over once: the flag is cleared even for a null `text`, and further calls return
// FALSE until another focus loss sets it.
BOOL CKtEditCtrl::TakeLeftText(CString* text) {
    if (!m_bHasLeftText) return FALSE;
    m_bHasLeftText = FALSE;
    if (text) *text = m_strLeftText;
    return TRUE;
}

void CKtEditCtrl::OnSize(UINT nType, int cx, int cy) { CEdit::OnSize(nType, cx, cy); }

void CKtEditCtrl::OnKillFocus(CWnd* pNewWnd) {
    CEdit::OnKillFocus(pNewWnd);
    if (!m_bDestroyOnKillFocus || !::IsWindow(m_hWnd)) return;
    // Keep what was typed: the field may not have read it yet (the focus
    // can leave by Tab or by code, without the field being told).
    GetWindowText(m_strLeftText);
    m_bHasLeftText = TRUE;
    DestroyWindow();
}

void CKtEditCtrl::OnMeasureItem(int nIDCtl, MEASUREITEMSTRUCT* lpMeasureItemStruct) {
    if (lpMeasureItemStruct && lpMeasureItemStruct->CtlType == ODT_MENU) {
        KtMenuMeasureItem(lpMeasureItemStruct);
        return;
    }
    CEdit::OnMeasureItem(nIDCtl, lpMeasureItemStruct);
}

void CKtEditCtrl::OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDrawItemStruct) {
    if (lpDrawItemStruct && lpDrawItemStruct->CtlType == ODT_MENU) {
        KtMenuDrawItem(lpDrawItemStruct);
        return;
    }
    CEdit::OnDrawItem(nIDCtl, lpDrawItemStruct);
}

// A null brush is made whatever `madeFrom` holds, so its initial 0 does not matter. The brush
// returned stays owned by the object; the caller must not delete it.
HBRUSH CKtEditCtrl::Brush(HBRUSH* brush, COLORREF* madeFrom, COLORREF color) {
    if (*brush && *madeFrom != color) {
        ::DeleteObject(*brush);
        *brush = nullptr;
    }
    if (!*brush) {
        *brush = ::CreateSolidBrush(color);
        *madeFrom = color;
    }
    return *brush;
}

HBRUSH CKtEditCtrl::CtlColor(CDC* pDC, UINT) {
    if (IsWindowEnabled()) {
        pDC->SetTextColor(clrText);
        pDC->SetBkColor(clrCtrlBK);
        return Brush(&m_hNormalBrush, &m_clrNormalBrush, clrCtrlBK);
    }
    pDC->SetTextColor(AdjustColor(clrDlgBK, 30));
    pDC->SetBkColor(clrDlgBK);
    return Brush(&m_hDisabledBrush, &m_clrDisabledBrush, clrDlgBK);
}

void CKtEditCtrl::SelectAll() {
    SendMessage(EM_SETSEL, 0, 0xFFFF);
    SendMessage(EM_SCROLLCARET);
}

BOOL CKtEditCtrl::PreTranslateMessage(MSG* pMsg) {
    if (m_hAccel && ::TranslateAcceleratorW(m_hWnd, m_hAccel, pMsg)) {
        // The message map has no entry for the accelerator's command, so the selection is made
        // here.
        SelectAll();
        return TRUE;
    }
    // Swallowing the right-button release keeps the edit window's built-in menu from opening as
    // well.
    if (pMsg->message != WM_RBUTTONUP) return CEdit::PreTranslateMessage(pMsg);
    POINT pt{GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam)};
    ::ClientToScreen(pMsg->hwnd, &pt);
    ShowContextMenu(pt);
    return TRUE;
}

BOOL CKtEditCtrl::CanPaste(HWND owner) {
    // Fails while another window holds the clipboard open; Paste is then greyed for this showing
    // of the menu.
    if (!::OpenClipboard(owner)) return FALSE;
    BOOL ok = FALSE;
    if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
        if (::GlobalLock(data)) {
            ok = TRUE;
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return ok;
}

void CKtEditCtrl::ShowContextMenu(POINT screen) {
    if (!m_pContextMenu) {
        m_pContextMenu = std::make_unique<CKtMenuEx>();
        m_pContextMenu->Create();
        m_pContextMenu->AppendItem(IDM_CUT, L"Cu&t\tCtrl+X");
        m_pContextMenu->AppendItem(IDM_COPY, L"&Copy\tCtrl+C");
        m_pContextMenu->AppendItem(IDM_PASTE, L"&Paste\tCtrl+V");
        m_pContextMenu->AppendSeparator();
        m_pContextMenu->AppendItem(IDM_SELECTALL, L"Select &All\tCtrl+A");
    }
    int start = 0, end = 0;
    GetSel(start, end);
    // Positions count the separator at 3, so Select All is 4. An equal start and end is a bare
    // caret, with nothing to cut or copy.
    m_pContextMenu->EnableItemAt(0, start < end);
    m_pContextMenu->EnableItemAt(1, start < end);
    m_pContextMenu->EnableItemAt(2, CanPaste(m_hWnd));
    m_pContextMenu->EnableItemAt(4, TRUE);
    HWND self = m_hWnd;
    UINT cmd = m_pContextMenu->TrackPopup(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, screen.x, screen.y, this);
    if (!::IsWindow(self) || m_hWnd != self) return;  // gone while the menu was open
    switch (cmd) {
    case IDM_CUT: DoCut(); break;
    case IDM_COPY: DoCopy(); break;
    case IDM_PASTE: DoPaste(); break;
    case IDM_SELECTALL: SelectAll(); break;
    default: break;
    }
}
