/*
 * Runs the drop-down part of a combo box as a popup that hosts a single list control and changes
 * its opacity with timers. Creating the window builds the manager and the list, and destroying it
 * frees both, so handlers test for a missing manager. Mouse, wheel and key input goes to the
 * manager, while resizing stretches the list over the client area. A choice comes back through
 * OnSelectItem, which updates the combo box and then notifies its owner window. The fade timers
 * and ShowFaded share m_nAlpha.
 */
#include "KtComboBoxWnd.h"

#include "KtComboBox.h"
#include "KtComboBoxList.h"
#include "KtDialogBase.h"
#include "KtMenuEx.h"

BEGIN_MESSAGE_MAP(CKtComboBoxWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_ACTIVATE()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SETCURSOR()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_MOUSELEAVE()
    ON_WM_MOUSEWHEEL()
    ON_WM_MEASUREITEM()
    ON_WM_DRAWITEM()
    ON_WM_TIMER()
END_MESSAGE_MAP()

CKtComboBoxWnd::CKtComboBoxWnd(CKtComboBox* combo) : m_pCombo(combo) {}

// The window has to go here, while the object is still a CKtComboBoxWnd: in the base destructor,
// its own OnDestroy would no longer be reached.
CKtComboBoxWnd::~CKtComboBoxWnd() {
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
    m_pUIManager.reset();
}

BOOL CKtComboBoxWnd::Create(HWND owner) {
    // The window starts hidden and 0 x 0. The class registered with style 0 has no cursor or
    // background brush, so OnSetCursor sets the arrow and painting is left to the manager.
    return CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 0, 0, owner,
                    nullptr);
}

int CKtComboBoxWnd::OnCreate(CREATESTRUCTW* cs) {
    const int result = CWnd::OnCreate(cs);
    SetWindowAlpha(m_hWnd, 255);
    m_nAlpha = 255;
    m_pUIManager = std::make_unique<CKtUIManager>();
    m_pUIManager->SetOwner(m_hWnd);
    // The manager owns the list from AddControl on; m_pList is only a shortcut, and OnDestroy
    // clears it before the manager goes.
    auto* list = new CKtComboBoxList();
    m_pUIManager->AddControl(ListId, list, CTRLKIND_COMBOLIST);
    // The manager binds nothing for kind 8: the list is bound here.
    list->SetOwner(m_hWnd);
    list->SetManager(m_pUIManager.get());
    list->SetID(ListId);
    list->SetKind(CTRLKIND_COMBOLIST);
    list->SetDropWnd(this);
    m_pList = list;
    m_pUIManager->SetFocusControl(list, CTRLKIND_COMBOLIST);
    return result;
}

void CKtComboBoxWnd::OnDestroy() {
    CWnd::OnDestroy();
    KillTimer(TimerFadeIn);
    KillTimer(TimerFadeOut);
    m_pList = nullptr;
    m_pUIManager.reset();
}

void CKtComboBoxWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
    CWnd::OnActivate(nState, pWndOther, bMinimized);
    if (nState == WA_INACTIVE) ShowFaded(SW_HIDE);
}

void CKtComboBoxWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    if (!m_pUIManager) return;
    m_pUIManager->OnOwnerResized();
    if (m_pList) m_pList->Move(0, 0, cx, cy, TRUE);
}

void CKtComboBoxWnd::OnPaint() {
    {
        // Constructing and destroying the paint DC validates the window; otherwise Windows would
        // keep sending WM_PAINT.
        CPaintDC dc(this);
    }
    if (m_pUIManager) m_pUIManager->Paint();
}

BOOL CKtComboBoxWnd::OnEraseBkgnd(CDC*) { return TRUE; }

BOOL CKtComboBoxWnd::OnSetCursor(CWnd*, UINT, UINT) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    return TRUE;
}

void CKtComboBoxWnd::Relay(UINT message, CPoint point) {
    if (!m_pUIManager) return;
    POINT pt{point.x, point.y};
    m_pUIManager->RelayMouseMessage(message, &pt);
}

void CKtComboBoxWnd::OnMouseMove(UINT, CPoint point) {
    // TrackMouseEvent reports one leave and then stops, so the request is made again on the first
    // move after each WM_MOUSELEAVE.
    if (!m_bTracking) {
        TRACKMOUSEEVENT tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        tme.dwHoverTime = 1;
        m_bTracking = ::TrackMouseEvent(&tme);
    }
    Relay(WM_MOUSEMOVE, point);
}

void CKtComboBoxWnd::OnLButtonDown(UINT, CPoint point) { Relay(WM_LBUTTONDOWN, point); }
void CKtComboBoxWnd::OnLButtonUp(UINT, CPoint point) { Relay(WM_LBUTTONUP, point); }
void CKtComboBoxWnd::OnRButtonDown(UINT, CPoint point) { Relay(WM_RBUTTONDOWN, point); }
void CKtComboBoxWnd::OnRButtonUp(UINT, CPoint point) { Relay(WM_RBUTTONUP, point); }

void CKtComboBoxWnd::OnMouseLeave() {
    m_bTracking = FALSE;
    // A point outside the client area, so the list, which starts at (0, 0), cannot be under it.
    Relay(WM_MOUSELEAVE, CPoint(-99, -99));
}

BOOL CKtComboBoxWnd::OnMouseWheel(UINT nFlags, short zDelta, CPoint point) {
    if (m_pUIManager && m_pUIManager->RelayMouseWheel(nFlags, zDelta, point.x, point.y)) return TRUE;
    return CWnd::OnMouseWheel(nFlags, zDelta, point);
}

void CKtComboBoxWnd::OnMeasureItem(int nIDCtl, MEASUREITEMSTRUCT* lpMeasureItemStruct) {
    if (lpMeasureItemStruct && lpMeasureItemStruct->CtlType == ODT_MENU) {
        KtMenuMeasureItem(lpMeasureItemStruct);
        return;
    }
    CWnd::OnMeasureItem(nIDCtl, lpMeasureItemStruct);
}

void CKtComboBoxWnd::OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDrawItemStruct) {
    if (lpDrawItemStruct && lpDrawItemStruct->CtlType == ODT_MENU) {
        KtMenuDrawItem(lpDrawItemStruct);
        return;
    }
    CWnd::OnDrawItem(nIDCtl, lpDrawItemStruct);
}

BOOL CKtComboBoxWnd::PreTranslateMessage(MSG* pMsg) {
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam != VK_TAB && m_pUIManager &&
        m_pUIManager->PreTranslateMessage(pMsg))
        return TRUE;
    return CWnd::PreTranslateMessage(pMsg);
}

// ---- fading ----

void CKtComboBoxWnd::ShowFaded(int cmdShow) {
    if (!m_hWnd) return;
    const BOOL visible = IsWindowVisible();
    if (cmdShow != SW_HIDE) {
        if (visible) {
            ShowWindow(cmdShow);
            return;
        }
        // A hidden window is made fully transparent before it is shown, so it does not flash at
        // its old opacity.
        KillTimer(TimerFadeOut);
        SetWindowAlpha(m_hWnd, 0);
        ShowWindow(cmdShow);
        m_nAlpha = 0;
        SetTimer(TimerFadeIn, FadeStepMs);
        return;
    }
    if (!visible) {
        ShowWindow(SW_HIDE);
        return;
    }
    KillTimer(TimerFadeIn);
    SetTimer(TimerFadeOut, FadeStepMs);
}

void CKtComboBoxWnd::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == TimerFadeIn) {
        // Starting from 0 the ticks give 50, 100, 150, 200, 250, and then 300, which is cut to 255
        // and stops the timer.
        m_nAlpha += 50;
        if (m_nAlpha >= 256) {
            KillTimer(TimerFadeIn);
            m_nAlpha = 255;
        }
        SetWindowAlpha(m_hWnd, m_nAlpha);
        return;
    }
    if (nIDEvent == TimerFadeOut) {
        // From 255 the ticks give 205, 155, 105, 55, 5, and then -45, which becomes 0, stops the
        // timer and hides the window.
        m_nAlpha -= 50;
        if (m_nAlpha < 0) {
            KillTimer(TimerFadeOut);
            m_nAlpha = 0;
        }
        SetWindowAlpha(m_hWnd, m_nAlpha);
        if (m_nAlpha == 0) ShowWindow(SW_HIDE);
        return;
    }
    CWnd::OnTimer(nIDEvent);
}

// ---- choosing ----

void CKtComboBoxWnd::OnSelectItem(int index) {
    if (!m_pCombo) return;
    const tagKtComboBoxListData* item = m_pList ? m_pList->GetItem(index) : nullptr;
    // An index without an entry clears the text, and the notification below is still sent with
    // that index.
    m_pCombo->SetText(item && item->GetText() ? item->GetText() : L"", TRUE);
    // Posted after the text is set, so the owner handles it later and already finds the new text.
    // The combo box pointer travels in the message and must still be valid by then.
    if (HWND owner = m_pCombo->GetOwner())
        ::PostMessageW(owner, UM_COMBOSELCHANGE, reinterpret_cast<WPARAM>(m_pCombo), static_cast<LPARAM>(index));
}
