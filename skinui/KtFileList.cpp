/*
 * Keeps a sorted vector of entries and turns clicks, double clicks and keys into a selected index
 * plus messages posted to the owner. SetEntries replaces the rows and resets selection and
 * scrolling. RowAt, EnsureVisible and DrawBody then share one layout, in which row i starts i *
 * RowHeight pixels below the top frame line, less m_siV.nPos. A change to the row height or the
 * frame has to fit all three and RecalcScroll.
 */
#include "KtFileList.h"

#include "ColorScheme.h"


#include <algorithm>

using namespace Gdiplus;

CKtFileList::CKtFileList() { m_nAlign = AlignLeft; }

// The pointer leads into m_entries, so it is valid until the next SetEntries.
const CKtFileList::Entry* CKtFileList::GetEntry(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return &m_entries[static_cast<size_t>(index)];
}

void CKtFileList::SetEntries(std::vector<Entry> entries) {
    // TRUE compares greater than FALSE, which puts folders in front. Names that differ in case
    // alone are ordered by the exact Compare, so the result does not depend on the input order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.folder != b.folder) return a.folder > b.folder;
        const int c = a.name.CompareNoCase(b.name);
        return c != 0 ? c < 0 : a.name.Compare(b.name) < 0;
    });
    m_entries = std::move(entries);
    // The old index and position refer to the replaced rows, so both are reset before
    // RecalcScroll.
    m_nSel = -1;
    m_siV.nPos = 0;
    RecalcScroll();
}

void CKtFileList::RecalcScroll() {
    // The two pixels are the top and bottom frame lines. A height of 102 shows 100 pixels; eight
    // rows need 160, so nMax is 60.
    const int visible = m_nHeight - 2;
    const int content = GetCount() * RowHeight;
    if (content <= visible || visible <= 0) {
        m_siV = tagKtScrollInfo();
        return;
    }
    m_siV.nPage = visible;
    m_siV.nMax = content - visible;
    m_siV.nPos = std::clamp(m_siV.nPos, 0, m_siV.nMax);
}

int CKtFileList::RowAt(const POINT* pt) {
    if (!pt || !HitTest(pt) || IsOnScrollBar(pt)) return -1;
    const int offset = pt->y - (m_nY + 1) + m_siV.nPos;
    // Without this test the frame line above the first row would give -1 / 20 = 0 and select row
    // 0.
    if (offset < 0) return -1;
    const int row = offset / RowHeight;
    return row < GetCount() ? row : -1;
}

void CKtFileList::EnsureVisible(int index) {
    if (index < 0 || !HasVScroll()) return;
    const int top = index * RowHeight;
    const int visible = m_nHeight - 2;
    // Scrolls no further than needed. With 100 visible pixels at position 0, row 5 spans 100 to
    // 120, so the position becomes 20.
    if (top < m_siV.nPos)
        m_siV.nPos = top;
    else if (top + RowHeight > m_siV.nPos + visible)
        m_siV.nPos = top + RowHeight - visible;
    m_siV.nPos = std::clamp(m_siV.nPos, 0, m_siV.nMax);
}

void CKtFileList::SetSel(int index, BOOL redraw) {
    if (index < -1 || index >= GetCount()) return;
    m_nSel = index;
    EnsureVisible(index);
    if (redraw) Draw(nullptr, nullptr);
}

void CKtFileList::Notify(WORD code) {
    if (m_hOwner) ::PostMessageW(m_hOwner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(m_nID), code), 0);
}

void CKtFileList::OnLButtonDown(POINT* pt) {
    CKtWindow::OnLButtonDown(pt);
    const int row = RowAt(pt);
    if (row < 0 || row == m_nSel) return;
    SetSel(row, TRUE);
    Notify(LBN_SELCHANGE);
}

void CKtFileList::OnBodyDblClk(POINT* pt) {
    const int row = RowAt(pt);
    if (row < 0) return;
    // A changed selection is not announced separately here; LBN_DBLCLK alone is posted.
    if (row != m_nSel) SetSel(row, TRUE);
    Notify(LBN_DBLCLK);
}

BOOL CKtFileList::OnKeyMessage(MSG* msg) {
    if (!msg || !m_bFocused || msg->message != WM_KEYDOWN) return FALSE;
    const int count = GetCount();
    const int page = std::max(1, (m_nHeight - 2) / RowHeight);
    int next = m_nSel;
    switch (msg->wParam) {
    // With no selection m_nSel is -1: Up and Down both go to row 0, Page Down to the last row of
    // the first page.
    case VK_UP: next = m_nSel <= 0 ? 0 : m_nSel - 1; break;
    case VK_DOWN: next = std::min(m_nSel + 1, count - 1); break;
    case VK_HOME: next = 0; break;
    case VK_END: next = count - 1; break;
    case VK_PRIOR: next = std::max(0, m_nSel - page); break;
    case VK_NEXT: next = std::min(count - 1, m_nSel < 0 ? page - 1 : m_nSel + page); break;
    case VK_RETURN:
        if (m_nSel >= 0) Notify(LBN_DBLCLK);
        return TRUE;
    case VK_BACK:
        Notify(FileListUp);
        return TRUE;
    default: return FALSE;
    }
    // An empty list makes next 0 or -1, so the count test keeps SetSel and the message out.
    if (count > 0 && next != m_nSel) {
        SetSel(next, TRUE);
        Notify(LBN_SELCHANGE);
    }
    return TRUE;
}

void CKtFileList::DrawBody(Graphics* g, const RECT* rc) {
    if (!g || !rc || !m_bVisible) return;
    const int x = rc->left, y = rc->top, w = rc->right - rc->left, h = rc->bottom - rc->top;
    const BOOL bar = HasVScroll();
    g->SetSmoothingMode(SmoothingModeNone);
    SolidBrush back(KtColor(clrCtrlBK));
    g->FillRectangle(&back, x, y, w, h);
    const int rowWidth = bar ? w - 19 : w - 2;
    g->SetClip(Rect(x + 1, y + 1, rowWidth, h - 2));
    g->SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
    std::unique_ptr<Font> font = MakeFont(FontRecord());
    if (!font) font = std::make_unique<Font>(L"Arial", 13.0f, FontStyleRegular, UnitPixel);
    StringFormat format;
    format.SetAlignment(StringAlignmentNear);
    format.SetLineAlignment(StringAlignmentCenter);
    format.SetFormatFlags(StringFormatFlagsNoWrap);
    for (int i = 0; i < GetCount(); ++i) {
        const int rowY = y + 1 - m_siV.nPos + i * RowHeight;
        if (rowY >= y + h) break;
        if (rowY + RowHeight <= y) continue;
        const Entry& e = m_entries[static_cast<size_t>(i)];
        if (i == m_nSel) {
            SolidBrush lit(KtColor(clrDlgEdge, 60));
            g->FillRectangle(&lit, x + 1, rowY, rowWidth, RowHeight);
            Pen frame(KtColor(clrDlgEdge), 1.0f);
            g->DrawRectangle(&frame, x + 2, rowY + 1, rowWidth - 3, RowHeight - 3);
        }
        SolidBrush text(KtColor(e.folder ? AdjustColor(clrText, 40) : clrText));
        CString label = e.folder ? e.name + L"/" : e.name;
        g->DrawString(label.GetString(), -1, font.get(),
                      RectF(static_cast<REAL>(x + 5), static_cast<REAL>(rowY), static_cast<REAL>(rowWidth - 6),
                            static_cast<REAL>(RowHeight)),
                      &format, &text);
    }
    // The clip stops short of the scroll bar and the frame, so it has to go before they are drawn.
    g->ResetClip();
    DrawScrollBars(g, rc);
    Pen edge(KtColor(clrDlgEdge), 1.0f);
    g->DrawRectangle(&edge, x, y, w - 1, h - 1);
}
