/*
 * Maps client points to entry indexes in a scrolling grid and reports presses to the owner window.
 * Initializing the static flag registers a factory, so a box can be made from its control kind
 * alone. HitIndex relies on m_nCellsPerRow and m_siV as RecalcScroll left them, so RecalcScroll
 * has to run again whenever the size or the number of entries changes; otherwise points map to the
 * wrong entries. Selection, double clicks and the context menu all go through HitIndex.
 */
#include "KtVListBox.h"

#include "ColorScheme.h"
#include "KtMenuEx.h"

#include "mfc/CWnd.h"

#include <algorithm>

using namespace Gdiplus;

namespace {

// The skin layout's "vlistbox" element makes one of these.
const bool s_registered = [] {
    CKtUIManager::ControlClass cls;
    cls.create = []() -> CKtButton* { return new CKtVListBox(); };
    return CKtUIManager::RegisterControlClass(CTRLKIND_VLISTBOX, cls);
}();

}  // namespace

CKtVListBox::CKtVListBox() { SetKind(CTRLKIND_VLISTBOX); }

CKtVListBox::~CKtVListBox() {
    m_entries.clear();
    if (m_pMenu && m_pMenu->GetSafeHmenu()) m_pMenu->Destroy();
    m_pMenu.reset();
}

BOOL CKtVListBox::OnKeyMessage(MSG* msg) {
    if (CKtWindow::OnKeyMessage(msg)) return TRUE;
    return msg && msg->message == WM_KEYDOWN && msg->wParam == VK_DELETE && m_bFocused;
}

void CKtVListBox::GetCellArea(RECT* out) {
    if (!out) return;
    *out = RECT{m_nX + 1, m_nY + 1, m_nX + m_nWidth - (HasVScroll() ? 18 : 1), m_nY + m_nHeight};
}

int CKtVListBox::HitIndex(const POINT* pt) {
    RECT area;
    GetCellArea(&area);
    if (!pt || pt->x < area.left || pt->x >= area.right || pt->y < area.top || pt->y >= area.bottom) return HitOutside;
    const int column = (pt->x - area.left) / m_nCellWidth;
    // The scroll position counts pixels, so it is added before the division. At nPos 100 with
    // three cells per row, a point 150 right of and 130 below the area's corner gives column 1,
    // row 2 and index 7.
    const int row = (pt->y - area.top + m_siV.nPos) / m_nCellHeight;
    if (column >= m_nCellsPerRow) return HitNoEntry;
    const long long index = static_cast<long long>(row) * m_nCellsPerRow + column;
    return index < GetEntryCount() ? static_cast<int>(index) : HitNoEntry;
}

void CKtVListBox::SelectAt(const POINT* pt) {
    const int hit = HitIndex(pt);
    // A negative hit leaves the selection as it was, yet the owner is still told of the press.
    if (hit >= 0 && hit != m_nSel) {
        m_nSel = hit;
        Draw(nullptr, nullptr);
    }
    if (m_hOwner)
        ::SendMessageW(m_hOwner, UM_LISTBOXSELCHANGE, reinterpret_cast<WPARAM>(this), static_cast<LPARAM>(hit));
}

void CKtVListBox::OnLButtonDown(POINT* pt) {
    CKtButton::OnLButtonDown(pt);
    SelectAt(pt);
}

void CKtVListBox::OnBodyRButtonDown(POINT* pt) {
    CKtButton::OnLButtonDown(pt);
    SelectAt(pt);
}

void CKtVListBox::OnBodyDblClk(POINT* pt) {
    if (m_hOwner)
        ::PostMessageW(m_hOwner, UM_LISTBOXDBLCLK, reinterpret_cast<WPARAM>(this), static_cast<LPARAM>(HitIndex(pt)));
}

void CKtVListBox::OnBodyRButtonUp(POINT* pt) {
    CKtWindow::OnBodyRButtonUp(pt);
    // The vertical bar starts where the cell area ends, so a point on it gives HitOutside and this
    // menu does not follow the scroll menu.
    if (!m_bMenusAllowed || !pt || HitIndex(pt) != HitNoEntry) return;
    if (!m_pMenu) {
        m_pMenu = std::make_unique<CKtMenuEx>();
        m_pMenu->Create();
        m_pMenu->AppendItem(CmdRemoveAll, L"Remove All");
    }
    ::SendMessageW(m_hOwner, UM_LISTBOXMENUOPEN, reinterpret_cast<WPARAM>(this), 0);
    POINT screen = *pt;
    ::ClientToScreen(m_hOwner, &screen);
    const UINT cmd = m_pMenu->TrackPopup(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, screen.x, screen.y,
                                         CWnd::FromHandle(m_hOwner));
    if (cmd == CmdRemoveAll) RemoveAll();
}

void CKtVListBox::RemoveAll() {
    m_entries.clear();
    m_nSel = HitNoEntry;
    Refresh();
}

void CKtVListBox::RecalcScroll() {
    m_nCellsPerRow = std::max(1, (m_nWidth - 2) / m_nCellWidth);
    // Rounds up to whole rows. Seven entries at three per row need 3 rows, so content is 400; with
    // a height of 302, nPage is 300 and nMax 100.
    const int rows = (GetEntryCount() + m_nCellsPerRow - 1) / m_nCellsPerRow;
    const int content = (rows + 1) * m_nCellHeight;
    const int visible = m_nHeight - 2;
    if (visible < content) {
        m_siV.nPage = visible;
        m_siV.nMax = content - visible;
        m_siV.nPos = std::max(0, std::min(m_siV.nPos, m_siV.nMax));
    } else {
        m_siV = tagKtScrollInfo();
    }
}

void CKtVListBox::DrawBody(Graphics* g, const RECT* rc) {
    if (!m_bVisible || !g || !rc) return;
    const int x = rc->left, y = rc->top, w = rc->right - rc->left, h = rc->bottom - rc->top;
    g->SetSmoothingMode(SmoothingModeNone);
    SolidBrush back(KtColor(clrCtrlBK));
    g->FillRectangle(&back, x, y, w, h);
    // The cells would be drawn here, clipped to the cell area.
    g->SetClip(Rect(x + 1, y + 1, w - (HasVScroll() ? 19 : 2), h - 1));
    g->ResetClip();
    DrawVScrollBar(g, rc);
}
