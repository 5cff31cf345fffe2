/*
 * Keeps the entries of a combo box popup, their highlight and their scroll range, and paints them.
 * Mouse moves and arrow keys only move the highlight; a click or Enter goes through Choose, which
 * hands the highlighted index to the popup window. The scroll position is a pixel offset that hit
 * testing, painting and EnsureVisible all subtract in the same way. Whoever changes the entries or
 * the height must have RecalcScroll run afterwards; AddItem does so itself, RemoveAll does not.
 */
#include "KtComboBoxList.h"

#include "ColorScheme.h"
#include "KtComboBoxWnd.h"

#include <algorithm>
#include <cwchar>

using namespace Gdiplus;

namespace {

// Used both for measuring and for painting; if the two differed, the popup width would no longer
// suit the text.
constexpr REAL kFontSize = 14.0f;
constexpr int kWidthMargin = 17;  // added to a measured text width

std::unique_ptr<wchar_t[]> Copy(const wchar_t* text) {
    if (!text) return nullptr;
    const size_t n = std::wcslen(text);
    auto copy = std::make_unique<wchar_t[]>(n + 1);
    // The count of n + 1 takes the terminating null along. A null text stays null and is thus kept
    // apart from an empty one.
    std::wmemcpy(copy.get(), text, n + 1);
    return copy;
}

}  // namespace

CKtComboBoxList::CKtComboBoxList() { m_nKind = CTRLKIND_COMBOLIST; }

CKtComboBoxList::~CKtComboBoxList() = default;

// ---- entries ----

int CKtComboBoxList::MeasureWidth(const wchar_t* text) {
    if (!text || !*text) return 0;
    Font font(L"Arial", kFontSize, FontStyleRegular, UnitPixel);
    StringFormat format;
    format.SetAlignment(StringAlignmentNear);
    format.SetLineAlignment(StringAlignmentCenter);
    RectF box;
    HDC dc = m_hOwner ? ::GetDC(m_hOwner) : nullptr;
    if (dc) {
        Graphics g(dc);
        g.MeasureString(text, -1, &font, PointF(0, 0), &format, &box);
        ::ReleaseDC(m_hOwner, dc);
    } else {
        // Without an owner window or its context, a one-pixel bitmap serves as the surface that
        // MeasureString needs.
        Bitmap scratch(1, 1, PixelFormat32bppARGB);
        Graphics g(&scratch);
        g.MeasureString(text, -1, &font, PointF(0, 0), &format, &box);
    }
    return static_cast<int>(box.Width);
}

void CKtComboBoxList::AddItem(const wchar_t* text) {
    auto item = std::make_unique<tagKtComboBoxListData>();
    item->text = Copy(text);
    m_items.push_back(std::move(item));
    if (text) {
        // The width only grows here: a text measured at 40 pixels asks for 57, and a shorter one
        // added later changes nothing.
        m_nMaxWidth = std::max(m_nMaxWidth, MeasureWidth(text) + kWidthMargin);
    } else {
        // An entry without text: the width is taken again from all entries,
        // with room for the scroll bar only when there is one.
        int widest = 0;
        for (const auto& it : m_items) widest = std::max(widest, MeasureWidth(it->GetText()));
        m_nMaxWidth = widest + (HasVScroll() ? kWidthMargin : 0);
    }
    RecalcScroll();
}

void CKtComboBoxList::RemoveAll() {
    m_items.clear();
    m_nMaxWidth = 0;
}

tagKtComboBoxListData* CKtComboBoxList::GetItem(int index) {
    if (index < 0 || index >= GetItemCount()) return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

int CKtComboBoxList::GetSelIndex() const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->selected) return static_cast<int>(i);
    return -1;
}

void CKtComboBoxList::SetSel(int index, BOOL redraw) {
    if (index < 0 || index >= GetItemCount()) return;
    // Clearing the other entries in the same pass is what keeps at most one highlighted.
    for (size_t i = 0; i < m_items.size(); ++i) m_items[i]->selected = static_cast<int>(i) == index;
    if (redraw) Draw(nullptr, nullptr);
}

void CKtComboBoxList::RecalcScroll() {
    // Before the popup is first sized the list has no height: nothing shows.
    const int visible = std::max(m_nHeight - 2, 0);
    const int content = GetItemCount() * m_nItemHeight;
    // A height of 200 shows 198 pixels. Nine entries take exactly 198 and need no bar; ten take
    // 220, so nMax becomes 22, the furthest offset and not the content height.
    if (content <= visible) {
        m_siV = tagKtScrollInfo();
        return;
    }
    m_siV.nPage = visible;
    m_siV.nMax = content - visible;
    m_siV.nPos = std::clamp(m_siV.nPos, 0, m_siV.nMax);
}

void CKtComboBoxList::EnsureVisible(int index, BOOL upward, BOOL redraw) {
    // Held at 0 or more because std::clamp requires an upper bound that is not below the lower
    // one.
    const int range = std::max(m_siV.nMax, 0);
    m_siV.nPos = std::clamp(m_siV.nPos, 0, range);
    const int top = m_nY + 1 - m_siV.nPos + index * m_nItemHeight;
    const int bottom = top + m_nItemHeight;
    const int listTop = m_nY;
    const int listBottom = m_nY + m_nHeight;
    int pos = m_siV.nPos;
    // An entry wholly above the list becomes the first row shown.
    if (bottom <= listTop) {
        pos = index * m_nItemHeight;
    } else if (top >= listBottom) {
        pos = (index + 1) * m_nItemHeight;
    } else if (top < listTop && upward) {
        pos = std::max(pos - m_nItemHeight, 0);
    } else if (bottom > listBottom && !upward) {
        // In a list 200 high with 12 entries at offset 0, entry 9 spans 199 to 221 and is cut at
        // the bottom. Moving down sets the offset to 22, and the entry then spans 177 to 199.
        pos = std::min(pos + m_nItemHeight, range);
    } else {
        return;
    }
    m_siV.nPos = std::clamp(pos, 0, range);
    if (redraw) Draw(nullptr, nullptr);
}

// ---- mouse and keys ----

BOOL CKtComboBoxList::InEntryArea(const POINT* pt) {
    if (!pt) return FALSE;
    const int right = m_nX + m_nWidth - (HasVScroll() ? 18 : 1);
    const int top = m_nY + 1 - m_siV.nPos;
    return pt->x >= m_nX + 1 && pt->x < right && pt->y >= top && pt->y < m_nY + m_nHeight;
}

void CKtComboBoxList::OnBodyMouseMove(POINT* pt) {
    if (!InEntryArea(pt)) return;
    // Undoes the row placement of DrawBody: at offset 22, a point 50 pixels below the list's top
    // gives (50 + 21) / 22 = 3.
    const int index = (pt->y - (m_nY + 1 - m_siV.nPos)) / m_nItemHeight;
    // An unchanged highlight returns early, which spares a repaint for each small mouse move
    // inside one row.
    if (index < 0 || index >= GetItemCount() || index == GetSelIndex()) return;
    SetSel(index, TRUE);
}

void CKtComboBoxList::Choose() {
    // With nothing highlighted there is nothing to hand over, and the popup stays open.
    const int sel = GetSelIndex();
    if (sel < 0 || !m_pDropWnd) return;
    m_pDropWnd->ShowFaded(SW_HIDE);
    m_pDropWnd->OnSelectItem(sel);
}

void CKtComboBoxList::OnBodyLButtonUp(POINT* pt) {
    // The highlighted entry is taken, not one worked out from the point; this relies on
    // OnBodyMouseMove having moved the highlight along with the mouse.
    if (InEntryArea(pt)) Choose();
}

BOOL CKtComboBoxList::OnKeyMessage(MSG* msg) {
    if (!msg || !m_bFocused || msg->message != WM_KEYDOWN) return FALSE;
    const int count = GetItemCount();
    const int sel = GetSelIndex();
    int index = 0;
    BOOL upward = FALSE;
    switch (msg->wParam) {
    case VK_RETURN:
        Choose();
        return TRUE;
    case VK_UP:
        // At the first entry, or with none highlighted, the key is still reported as handled
        // although nothing moves.
        if (count == 0 || sel <= 0) return TRUE;
        index = sel - 1;
        upward = TRUE;
        break;
    case VK_DOWN:
        if (count == 0 || sel == count - 1) return TRUE;
        // With nothing highlighted, Down starts at the first entry.
        index = sel < 0 ? 0 : sel + 1;
        break;
    default:
        return FALSE;
    }
    // Scrolls without painting, so that SetSel paints the new offset and the new highlight
    // together.
    EnsureVisible(index, upward, FALSE);
    SetSel(index, TRUE);
    return TRUE;
}

// ---- drawing ----

void CKtComboBoxList::DrawBody(Graphics* g, const RECT* rc) {
    if (!g || !rc || !m_bVisible) return;
    const int x = rc->left, y = rc->top, w = rc->right - rc->left, h = rc->bottom - rc->top;
    const BOOL bar = HasVScroll();
    g->SetSmoothingMode(SmoothingModeNone);
    SolidBrush back(KtColor(clrCtrlBK));
    g->FillRectangle(&back, x, y, w, h);

    const int rowWidth = bar ? w - 19 : w - 2;
    g->SetClip(Rect(x + 1, y + 1, rowWidth, h - 1));
    m_siV.nPos = std::clamp(m_siV.nPos, 0, std::max(m_siV.nMax, 0));
    g->SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
    Font font(L"Arial", kFontSize, FontStyleRegular, UnitPixel);
    StringFormat format;
    format.SetAlignment(StringAlignmentNear);
    format.SetLineAlignment(StringAlignmentCenter);
    for (int i = 0; i < GetItemCount(); ++i) {
        const int rowY = y + 1 - m_siV.nPos + i * m_nItemHeight;
        // Rows are placed from top to bottom, so the first one past the lower edge ends the loop,
        // while rows above the list are merely skipped.
        if (rowY >= y + h) break;
        if (rowY + m_nItemHeight <= y) continue;
        const tagKtComboBoxListData* item = m_items[static_cast<size_t>(i)].get();
        if (item->selected) {
            Pen frame(KtColor(clrDlgEdge), 1.0f);
            g->DrawRectangle(&frame, x + 2, rowY + 1, rowWidth - (bar ? 2 : 3), m_nItemHeight - 3);
        }
        // Checked after the frame is drawn, so an entry without text can still show that it is
        // highlighted.
        if (!item->GetText()) continue;
        SolidBrush text(KtColor(clrText, item->selected ? 255 : 200));
        const RectF row(static_cast<REAL>(x + 1 + 2), static_cast<REAL>(rowY + 1), static_cast<REAL>(rowWidth),
                        static_cast<REAL>(m_nItemHeight));
        g->DrawString(item->GetText(), -1, &font, row, &format, &text);
    }
    // The clip covers only the rows; left in place, it would cut off the scroll bar and parts of
    // the border drawn next.
    g->ResetClip();
    DrawScrollBars(g, rc);
    Pen edge(KtColor(clrDlgEdge), 1.0f);
    g->DrawRectangle(&edge, x, y, w - 1, h - 1);
}
