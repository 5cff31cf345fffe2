/*
 * Registers the control with the UI manager so that a skin layout can create it, keeps the
 * horizontal scroll range in step with the entry count times the cell width, and paints
 * background, scroll bar and frame.
 */
#include "KtHListBox.h"

#include "ColorScheme.h"

#include <algorithm>

using namespace Gdiplus;

namespace {

// The skin layout's "hlistbox" element makes one of these.
const bool s_registered = [] {
    CKtUIManager::ControlClass cls;
    cls.create = []() -> CKtButton* { return new CKtHListBox(); };
    return CKtUIManager::RegisterControlClass(CTRLKIND_HLISTBOX, cls);
}();

}  // namespace

CKtHListBox::CKtHListBox() { SetKind(CTRLKIND_HLISTBOX); }

CKtHListBox::~CKtHListBox() { m_entries.clear(); }

BOOL CKtHListBox::OnKeyMessage(MSG* msg) {
    // The base class has first claim on the key; after that, Delete is reported handled while the
    // box has the focus.
    if (CKtWindow::OnKeyMessage(msg)) return TRUE;
    return msg && msg->message == WM_KEYDOWN && msg->wParam == VK_DELETE && m_bFocused;
}

void CKtHListBox::OnLButtonDown(POINT* pt) { CKtButton::OnLButtonDown(pt); }

void CKtHListBox::OnBodyRButtonDown(POINT* pt) { CKtButton::OnLButtonDown(pt); }

void CKtHListBox::RecalcScroll() {
    const int content = GetEntryCount() * m_nCellWidth;
    const int visible = m_nWidth - 2;
    if (content > visible) {
        // Five cells take 500 pixels; a box 302 wide shows 300 of them, so nMax is 200. The
        // position is pulled back into range when the content shrinks.
        m_siH.nPage = visible;
        m_siH.nMax = content - visible;
        m_siH.nPos = std::max(0, std::min(m_siH.nPos, m_siH.nMax));
    } else {
        m_siH = tagKtScrollInfo();
    }
}

void CKtHListBox::DrawBody(Graphics* g, const RECT* rc) {
    if (!m_bVisible || !g || !rc) return;
    const int x = rc->left, y = rc->top, w = rc->right - rc->left, h = rc->bottom - rc->top;
    g->SetSmoothingMode(SmoothingModeNone);
    SolidBrush white(Color(255, 255, 255, 255));
    g->FillRectangle(&white, x, y, w, h);
    // The cells would be drawn here, clipped to the strip.
    g->SetClip(Rect(x + 1, y + 1, w - 1, h - 2 - (HasHScroll() ? 17 : 0)));
    g->ResetClip();
    DrawHScrollBar(g, rc);
    g->SetSmoothingMode(SmoothingModeNone);
    Pen black(Color(255, 0, 0, 0));
    g->DrawRectangle(&black, x, y, w - 1, h - 1);
}
