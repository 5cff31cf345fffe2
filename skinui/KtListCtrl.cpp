/*
 * Implements a table that scrolls both ways, with resizable and hideable columns, a selected row,
 * in-place editing and context menus. Each column owns its cells and a row is just the cells
 * sharing one index, so code that adds, moves or removes rows treats all columns alike. Positions
 * are computed on demand from widths, heights and scroll positions, for hit tests as well as for
 * the editor. The editor window holds a raw pointer to its cell in GWLP_USERDATA and m_pFocusCell
 * is another, so rows are moved or erased after CloseEditor, and cells are freed after those
 * pointers are dropped.
 */
#include "KtListCtrl.h"

#include "ColorScheme.h"
#include "KtEditCtrl.h"
#include "KtMenuEx.h"

#include "mfc/CWnd.h"

#include <algorithm>
#include <cwchar>

using namespace Gdiplus;

namespace {

// The skin layout's "listctrl" element makes one of these.
const bool s_registered = [] {
    CKtUIManager::ControlClass cls;
    cls.create = []() -> CKtButton* { return new CKtListCtrl(); };
    return CKtUIManager::RegisterControlClass(CTRLKIND_LISTCTRL, cls);
}();

std::unique_ptr<wchar_t[]> Copy(const wchar_t* text) {
    if (!text) return nullptr;
    const size_t n = std::wcslen(text);
    auto copy = std::make_unique<wchar_t[]>(n + 1);
    std::wmemcpy(copy.get(), text, n + 1);
    return copy;
}

bool Contains(const RECT& r, const POINT* pt) {
    return pt && pt->x >= r.left && pt->x < r.right && pt->y >= r.top && pt->y < r.bottom;
}

HCURSOR SizeCursor() { return ::LoadCursorW(nullptr, IDC_SIZEWE); }

}  // namespace

CKtListCtrl::CKtListCtrl() {
    SetKind(CTRLKIND_LISTCTRL);
    LOGFONTW lf;
    lf.lfHeight = 16;
    std::wcsncpy(lf.lfFaceName, L"Arial", LF_FACESIZE - 1);
    m_hEditorFont = ::CreateFontIndirectW(&lf);
}

CKtListCtrl::~CKtListCtrl() {
    // With the cell pointer cleared, GetEditCell returns null and a CommitEdit during the
    // destruction would do nothing; text still in the field is dropped.
    if (HWND editor = GetEditorWnd()) {
        ::SetWindowLongPtrW(editor, GWLP_USERDATA, 0);
        m_pEditor->DestroyWindow();
    }
    m_pEditor.reset();
    if (m_hEditorFont) ::DeleteObject(m_hEditorFont);
    for (auto* menu : {&m_pHeaderMenu, &m_pRowMenu, &m_pEmptyMenu}) {
        if (*menu && (*menu)->GetSafeHmenu()) (*menu)->Destroy();
        menu->reset();
    }
    m_pFocusCell = nullptr;
    m_columns.clear();
}

// ---- columns and rows ----

void CKtListCtrl::AddColumn(int kind, int width, const wchar_t* title, BOOL redraw) {
    auto column = std::make_unique<tagKtListCtrlColumnData>();
    // Taken before the push, the count is the new column's position, which CommitEdit later
    // reports to the owner.
    column->index = GetColumnCount();
    column->kind = kind;
    column->width = width;
    column->title = Copy(title);
    // A column added after rows gets empty cells, so that every column
    // keeps one cell per row.
    for (int row = 0; row < GetRowCount(); ++row) {
        auto cell = std::make_unique<tagKtListCtrlItemData>();
        cell->row = row;
        // RowTop and DrawRows measure rows in one column and apply the result to the others, so
        // heights must match across a row. Column 0 exists here, since GetRowCount is 0 without
        // columns.
        cell->height = m_columns[0]->cells[static_cast<size_t>(row)]->height;
        cell->column = column.get();
        column->cells.push_back(std::move(cell));
    }
    if (!m_pHeaderMenu) {
        m_pHeaderMenu = std::make_unique<CKtMenuEx>();
        m_pHeaderMenu->Create();
        CKtMenuEx view;  // the menu stays registered; the registry keeps a wrapper
        view.Create();
        m_pHeaderMenu->AppendSubMenu(&view, L"&View");
    }
    // Item ids run 1, 2, 3 in column order, because 0 is what a dismissed menu returns;
    // ShowHeaderMenu subtracts 1 to find the column.
    if (CKtMenuEx* view = m_pHeaderMenu->GetSubMenu(0)) view->AppendItem(view->GetItemCount() + 1, title);
    m_columns.push_back(std::move(column));
    if (redraw) Refresh();
}

// Adds one cell to each column; the text goes to the first and data to all of them. Without
// columns nothing is stored. Neither the scroll ranges nor the picture are updated here, so the
// caller has to refresh afterwards.
void CKtListCtrl::AddRow(const wchar_t* text, int data) {
    for (size_t i = 0; i < m_columns.size(); ++i) {
        tagKtListCtrlColumnData* column = m_columns[i].get();
        auto cell = std::make_unique<tagKtListCtrlItemData>();
        cell->row = static_cast<int>(column->cells.size());
        cell->height = m_nRowHeight;
        cell->data = data;
        cell->column = column;
        if (i == 0 && text && *text) cell->text = Copy(text);
        column->cells.push_back(std::move(cell));
    }
}

int CKtListCtrl::GetRowCount() const {
    return m_columns.empty() ? 0 : static_cast<int>(m_columns[0]->cells.size());
}

const tagKtListCtrlColumnData* CKtListCtrl::GetColumn(int column) const {
    return column >= 0 && column < GetColumnCount() ? m_columns[static_cast<size_t>(column)].get() : nullptr;
}

CString CKtListCtrl::GetCellText(int column, int row) const {
    const tagKtListCtrlColumnData* c = GetColumn(column);
    if (!c || row < 0 || row >= static_cast<int>(c->cells.size())) return CString();
    const wchar_t* text = c->cells[static_cast<size_t>(row)]->GetText();
    return text ? CString(text) : CString();
}

void CKtListCtrl::SetCellText(int column, int row, const wchar_t* text, BOOL redraw) {
    const tagKtListCtrlColumnData* c = GetColumn(column);
    if (!c || row < 0 || row >= static_cast<int>(c->cells.size())) return;
    // Copy runs before the old buffer is released, so text may point at the cell's own current
    // text.
    c->cells[static_cast<size_t>(row)]->text = Copy(text);
    if (redraw) Draw(nullptr, nullptr);
}

void CKtListCtrl::FlagRow(int row, BOOL selected) {
    // Callers pass m_nSelRow unchecked; the -1 of an absent selection ends here.
    if (row < 0 || row >= GetRowCount()) return;
    for (auto& column : m_columns) column->cells[static_cast<size_t>(row)]->selected = selected;
}

void CKtListCtrl::PostSelChange() {
    // Posted, so the owner handles it after the running code has returned to the message loop; the
    // row is -1 when the selection was cleared.
    if (m_hOwner)
        ::PostMessageW(m_hOwner, UM_LISTCTRLSELCHANGE, reinterpret_cast<WPARAM>(this), static_cast<LPARAM>(m_nSelRow));
}

void CKtListCtrl::SetSel(int row) {
    // A row outside the list is ignored, so this cannot clear the selection, and choosing the
    // current row again sends no message.
    if (row == m_nSelRow || row < 0 || row >= GetRowCount()) return;
    FlagRow(m_nSelRow, FALSE);
    if (m_pFocusCell) m_pFocusCell->selected = FALSE;
    FlagRow(row, TRUE);
    m_nSelRow = row;
    m_pFocusCell = m_columns[0]->cells[static_cast<size_t>(row)].get();
    Draw(nullptr, nullptr);
    PostSelChange();
}

void CKtListCtrl::SwapRows(int a, int b) {
    for (auto& column : m_columns) {
        // The smart pointers change places while the cells stay at their addresses, so
        // m_pFocusCell follows its row. The stored row numbers are then rewritten to match the new
        // positions.
        std::swap(column->cells[static_cast<size_t>(a)], column->cells[static_cast<size_t>(b)]);
        column->cells[static_cast<size_t>(a)]->row = a;
        column->cells[static_cast<size_t>(b)]->row = b;
    }
}

void CKtListCtrl::MoveRowUp(int row) {
    // The moved row becomes the selected one, whichever row was selected before, and no selection
    // message is posted.
    if (row <= 0 || row >= GetRowCount()) return;
    // The commit reports the cell's row number to the owner, so it has to come before the swap
    // changes that number.
    CloseEditor();
    FlagRow(m_nSelRow, FALSE);
    if (m_pFocusCell) m_pFocusCell->selected = FALSE;
    SwapRows(row, row - 1);
    m_nSelRow = row - 1;
    FlagRow(m_nSelRow, TRUE);
    // A focus cell in the moved row has travelled with it and is kept, whatever its column. When
    // row 3 moves up, a focus cell in column 1 now has row 2, equal to m_nSelRow; a focus cell of
    // another row is replaced by the first cell of row 2.
    if (!m_pFocusCell || m_pFocusCell->row != m_nSelRow) m_pFocusCell = m_columns[0]->cells[static_cast<size_t>(m_nSelRow)].get();
    Draw(nullptr, nullptr);
}

void CKtListCtrl::MoveRowDown(int row) {
    if (row < 0 || row >= GetRowCount() - 1) return;
    CloseEditor();
    FlagRow(m_nSelRow, FALSE);
    if (m_pFocusCell) m_pFocusCell->selected = FALSE;
    SwapRows(row, row + 1);
    m_nSelRow = row + 1;
    FlagRow(m_nSelRow, TRUE);
    if (!m_pFocusCell || m_pFocusCell->row != m_nSelRow) m_pFocusCell = m_columns[0]->cells[static_cast<size_t>(m_nSelRow)].get();
    Draw(nullptr, nullptr);
}

void CKtListCtrl::RemoveRow(int row, BOOL redraw) {
    if (row < 0 || row >= GetRowCount()) return;
    // The editor may stand for a cell of this row, which erase frees, so its text is committed
    // while the cell still exists.
    CloseEditor();
    if (m_pFocusCell && m_pFocusCell->row == row) m_pFocusCell = nullptr;
    for (auto& column : m_columns) {
        column->cells.erase(column->cells.begin() + row);
        // Cells carry their own row number, used for stripes, menus and messages, so those after
        // the gap are renumbered. Removing row 2 of five turns rows 3 and 4 into 2 and 3.
        for (size_t i = static_cast<size_t>(row); i < column->cells.size(); ++i) column->cells[i]->row = static_cast<int>(i);
    }
    // The selection stays on its row, which now has an index one less.
    if (m_nSelRow == row)
        m_nSelRow = -1;
    else if (m_nSelRow > row)
        --m_nSelRow;
    if (redraw) Refresh();
}

void CKtListCtrl::RemoveAll(BOOL redraw) {
    CloseEditor();
    m_pFocusCell = nullptr;
    for (auto& column : m_columns) column->cells.clear();
    m_nSelRow = -1;
    if (redraw) Refresh();
}

// ---- geometry ----

void CKtListCtrl::GetHeaderArea(RECT* out) {
    const int w = m_nWidth - 2 - (HasVScroll() ? 17 : 0);
    *out = RECT{m_nX + 1, m_nY, m_nX + 1 + w, m_nY + m_nHeaderHeight + 1};
}

void CKtListCtrl::GetBodyArea(RECT* out) {
    const int left = m_nX + 1, top = m_nY + m_nHeaderHeight + 2;
    const int w = m_nWidth - 2 - (HasVScroll() ? 17 : 0);
    // With height 200 and header 20 this gives 178 pixels, or 161 when the horizontal bar takes
    // its 17. DrawRows repeats the formula, and the two have to agree for clicks to meet the drawn
    // rows.
    const int h = m_nHeight - m_nHeaderHeight - 19 + (HasHScroll() ? 0 : 17);
    *out = RECT{left, top, left + w, top + h};
}

const tagKtListCtrlColumnData* CKtListCtrl::FirstVisibleColumn() const {
    for (const auto& column : m_columns)
        if (!column->hidden) return column.get();
    return nullptr;
}

int CKtListCtrl::ColumnLeft(const tagKtListCtrlColumnData* column) const {
    // The result is in client coordinates, already scrolled. With m_nX 0, position 30 and a
    // visible column 100 wide in front, the next starts at 1 - 30 + 100 = 71; hidden columns take
    // no room.
    int left = m_nX + 1 - m_siH.nPos;
    for (const auto& c : m_columns) {
        if (c.get() == column) break;
        if (!c->hidden) left += c->width;
    }
    return left;
}

int CKtListCtrl::RowTop(int row) const {
    int top = m_nY + m_nHeaderHeight + 2 - m_siV.nPos;
    const tagKtListCtrlColumnData* rows = FirstVisibleColumn();
    // With all columns hidden, column 0 still supplies the heights, since hiding does not change
    // them.
    if (!rows) rows = m_columns.empty() ? nullptr : m_columns[0].get();
    if (!rows) return top;
    const int n = std::min(row, static_cast<int>(rows->cells.size()));
    for (int i = 0; i < n; ++i) top += rows->cells[static_cast<size_t>(i)]->height;
    return top;
}

BOOL CKtListCtrl::CellRect(const tagKtListCtrlItemData* cell, RECT* out) {
    if (!cell || !cell->column || cell->column->hidden || !out) return FALSE;
    const int left = ColumnLeft(cell->column), top = RowTop(cell->row);
    *out = RECT{left, top, left + cell->column->width, top + cell->height};
    return TRUE;
}

BOOL CKtListCtrl::GetCellRect(int column, int row, RECT* out) {
    const tagKtListCtrlColumnData* c = GetColumn(column);
    if (!c || row < 0 || row >= static_cast<int>(c->cells.size())) return FALSE;
    return CellRect(c->cells[static_cast<size_t>(row)].get(), out);
}

tagKtListCtrlItemData* CKtListCtrl::CellAt(const POINT* pt) {
    RECT body;
    GetBodyArea(&body);
    // Cells scrolled under the header or the bars still have coordinates there, so points outside
    // the body are refused first.
    if (!Contains(body, pt)) return nullptr;
    tagKtListCtrlColumnData* hit = nullptr;
    int left = m_nX + 1 - m_siH.nPos;
    for (auto& c : m_columns) {
        if (c->hidden) continue;
        if (pt->x >= left && pt->x < left + c->width) {
            hit = c.get();
            break;
        }
        left += c->width;
    }
    if (!hit) return nullptr;
    int top = m_nY + m_nHeaderHeight + 2 - m_siV.nPos;
    for (auto& cell : hit->cells) {
        if (pt->y < top) break;
        if (pt->y < top + cell->height) return cell.get();
        top += cell->height;
    }
    return nullptr;
}

int CKtListCtrl::BorderAt(const POINT* pt) {
    if (!pt || pt->y < m_nY || pt->y >= m_nY + m_nHeaderHeight || !HitTest(pt)) return -1;
    int left = m_nX + 1 - m_siH.nPos;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const tagKtListCtrlColumnData* c = m_columns[i].get();
        if (c->hidden) continue;
        const int right = left + c->width;
        // The grip reaches from four pixels left of the border to two right of it: with right at
        // 101, x from 97 to 103 counts. Where two grips overlap, the column further left wins.
        if (pt->x >= right - 4 && pt->x <= right + 2) return static_cast<int>(i);
        left = right;
    }
    return -1;
}

// ---- scrolling ----

void CKtListCtrl::RecalcScroll() {
    if (m_columns.empty()) {
        m_siH = tagKtScrollInfo();
        m_siV = tagKtScrollInfo();
        return;
    }
    // Both extents start with 20 pixels of slack, which leaves a blank margin after the last
    // column and row at the end of the scroll range.
    int W = 20, Ht = 20;
    for (const auto& c : m_columns)
        if (!c->hidden) W += c->width;
    const tagKtListCtrlColumnData* rows = FirstVisibleColumn();
    if (!rows) rows = m_columns[0].get();
    for (const auto& cell : rows->cells) Ht += cell->height;
    const int w = m_nWidth, B = m_nHeight - m_nHeaderHeight;

    bool vBar = false, hBar = false;
    int vPage = 0, vMax = 0, hPage = 0, hMax = 0;
    // When both bars show, each direction loses 17 pixels to the other bar besides the 2 of the
    // frame. With w 200 and W 300, hPage is 181 and hMax 119.
    auto both = [&] {
        hBar = vBar = true;
        hPage = w - 19;
        hMax = W - (w - 19);
        vPage = B - 19;
        vMax = Ht - (B - 19);
    };
    if (W <= w - 19 || Ht <= B - 19) {
        // Content 150 wide and 400 high, with w 200 and B 150, needs the vertical bar alone: vPage
        // is 148 and vMax 252.
        if (W <= w - 2) {
            if (Ht > B - 2) {
                vBar = true;
                vPage = B - 2;
                vMax = Ht - (B - 2);
                if (W > w - 19) {
                    hBar = true;
                    hPage = w - 19;
                    hMax = W - (w - 19);
                    vPage = B - 19;
                    vMax = Ht - (B - 19);
                }
            }
        } else {
            hBar = true;
            hPage = w - 2;
            hMax = W - (w - 2);
            if (Ht > B - 19) both();
        }
    } else {
        both();
    }
    auto apply = [](tagKtScrollInfo& si, bool bar, int page, int max) {
        si.nPage = bar ? page : 0;
        si.nMax = bar ? std::max(0, max) : 0;
        // Clamping keeps the position valid after rows or columns have gone; without a bar nMax is
        // 0 and the position returns to 0.
        si.nPos = std::max(0, std::min(si.nPos, si.nMax));
    };
    apply(m_siH, hBar, hPage, hMax);
    apply(m_siV, vBar, vPage, vMax);
}

void CKtListCtrl::EnsureRowVisible(int row, BOOL redraw) {
    const tagKtListCtrlColumnData* column = FirstVisibleColumn();
    if (!HasVScroll() || !column || row < 0 || row >= static_cast<int>(column->cells.size())) return;
    RECT cell;
    if (!CellRect(column->cells[static_cast<size_t>(row)].get(), &cell)) return;
    const int limit = m_nY + (HasHScroll() ? m_nHeight - 18 : m_nHeight - 1);
    const int top = m_nY + m_nHeaderHeight + 2;
    // An upward scroll goes one pixel further than needed: with top at 22 and the cell at 2, nPos
    // drops by 21 and the row lands at 23, unless the start of the range stops it.
    if (cell.top < top)
        m_siV.nPos = std::max(0, m_siV.nPos - (top - cell.top + 1));
    else if (cell.bottom > limit + 1)
        m_siV.nPos = std::min(m_siV.nMax, m_siV.nPos + (cell.bottom - limit));
    if (redraw) Draw(nullptr, nullptr);
}

// The editor is a child window that stays put while the cells move, so scrolling ends the edit.
void CKtListCtrl::OnVScroll() { CloseEditor(); }
void CKtListCtrl::OnHScroll() { CloseEditor(); }

// ---- mouse ----

BOOL CKtListCtrl::OnMouseMessage(HWND owner, UINT message, POINT* pt) {
    if (!m_bEnabled || !m_bVisible || !pt) return FALSE;
    // The capture is held by the owner window on the control's behalf. During a resize, moves are
    // therefore handled here without a hit test, even when the pointer has left the control.
    const bool ownerCaptures = owner && ::GetCapture() == owner;
    if (ownerCaptures && m_bResizing) {
        if (message == WM_MOUSEMOVE) {
            OnBodyMouseMove(pt);
            return FALSE;
        }
        // The release ends the resize; the base releases the capture.
        if (message == WM_LBUTTONUP) OnBodyLButtonUp(pt);
    }
    // A release outside the control still has to end a resize whose capture was lost, or
    // m_bResizing would remain set.
    if (!ownerCaptures && message == WM_LBUTTONUP && !HitTest(pt)) OnBodyLButtonUp(pt);
    return CKtWindow::OnMouseMessage(owner, message, pt);
}

void CKtListCtrl::SelectAt(const POINT* pt, tagKtListCtrlItemData** previousFocus) {
    *previousFocus = m_pFocusCell;
    RECT body;
    GetBodyArea(&body);
    if (!Contains(body, pt)) return;  // the header or outside the body: no change
    tagKtListCtrlItemData* cell = CellAt(pt);
    const int before = m_nSelRow;
    // The whole previous row loses its flags (a row selected by SetSel
    // has all its cells flagged).
    if (m_pFocusCell) m_pFocusCell->selected = FALSE;
    FlagRow(m_nSelRow, FALSE);
    if (cell) {
        // One cell is flagged here, where SetSel flags the whole row; DrawRows still lights the
        // row because it also compares with the focus cell's row.
        cell->selected = TRUE;
        m_pFocusCell = cell;
        m_nSelRow = cell->row;
    } else {
        m_pFocusCell = nullptr;
        m_nSelRow = -1;
    }
    // Moving within one row changes the focus cell without a message.
    if (m_nSelRow != before) PostSelChange();
}

void CKtListCtrl::OnLButtonDown(POINT* pt) {
    CKtButton::OnLButtonDown(pt);
    const int border = BorderAt(pt);
    if (border >= 0 && !::GetCapture()) {
        CloseEditor();
        if (m_hOwner) ::SetCapture(m_hOwner);
        ::SetCursor(SizeCursor());
        const tagKtListCtrlColumnData* column = m_columns[static_cast<size_t>(border)].get();
        // This is the last pixel inside the column, where the guide line is drawn. With left 1 and
        // width 100 it is 100.
        const int edge = ColumnLeft(column) + column->width - 1;
        m_nResizeColumn = border;
        m_nResizeWidth = column->width;
        m_nResizeStartX = pt->x;
        m_nResizeOffset = pt->x - edge;
        m_nResizeLineX = edge;
        m_bResizing = TRUE;
        Draw(nullptr, nullptr);
        return;
    }
    tagKtListCtrlItemData* previous = nullptr;
    SelectAt(pt, &previous);
    tagKtListCtrlItemData* cell = CellAt(pt);
    if (cell && cell->column->kind == ColumnEdit) {
        // A click into the cell being edited leaves the field alone; a different edit cell goes to
        // OpenEditor, which commits the old text itself.
        if (cell != previous || !GetEditorWnd()) OpenEditor(cell);
    } else {
        CloseEditor();
    }
}

void CKtListCtrl::OnBodyRButtonDown(POINT* pt) {
    CKtButton::OnLButtonDown(pt);
    CloseEditor();
    tagKtListCtrlItemData* previous = nullptr;
    // Selecting on the press makes the clicked cell the focus cell, which OnBodyRButtonUp requires
    // before it shows the row menu.
    SelectAt(pt, &previous);
}

void CKtListCtrl::OnBodyLButtonUp(POINT* pt) {
    if (m_bResizing) {
        // The width was already applied during the moves, so the release just takes the guide line
        // away.
        m_bResizing = FALSE;
        m_nResizeColumn = -1;
        Draw(nullptr, nullptr);
    }
    if (BorderAt(pt) >= 0) ::SetCursor(SizeCursor());
}

void CKtListCtrl::OnBodyMouseMove(POINT* pt) {
    if (m_bResizing && m_nResizeColumn >= 0 && m_nResizeColumn < GetColumnCount()) {
        ::SetCursor(SizeCursor());
        tagKtListCtrlColumnData* column = m_columns[static_cast<size_t>(m_nResizeColumn)].get();
        const int width =
            std::max(m_nMinColumnWidth, (m_nResizeWidth - 1) + (pt->x - m_nResizeStartX) - m_nResizeOffset);
        if (width == column->width) return;
        column->width = width;
        // RecalcScroll may pull the horizontal position back, which shifts the column, so
        // ColumnLeft is asked after it.
        RecalcScroll();
        m_nResizeLineX = ColumnLeft(column) + width - 1;
        Draw(nullptr, nullptr);
        return;
    }
    if (!::GetCapture() && BorderAt(pt) >= 0) ::SetCursor(SizeCursor());
}

void CKtListCtrl::KillFocus() {
    CKtWindow::KillFocus();
    CloseEditor();
}

void CKtListCtrl::OnActivate(UINT state) {
    if (state == WA_INACTIVE) KillFocus();
}

// ---- keys ----

BOOL CKtListCtrl::OnKeyMessage(MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN) return FALSE;
    // While editing, keys other than Enter are reported unhandled so that they can reach the edit
    // field; Enter commits and closes.
    if (GetEditorWnd()) {
        if (msg->wParam != VK_RETURN) return FALSE;
        CloseEditor();
        return TRUE;
    }
    if (!m_bFocused) return FALSE;
    switch (msg->wParam) {
    case VK_UP:
        if (!m_pFocusCell)
            LineStep(TRUE, TRUE);
        else if (m_nSelRow > 0) {
            // The scroll position is set without a redraw because SetSel then draws both changes
            // in one go.
            EnsureRowVisible(m_nSelRow - 1, FALSE);
            SetSel(m_nSelRow - 1);
        }
        return TRUE;
    case VK_DOWN:
        if (!m_pFocusCell)
            LineStep(TRUE, FALSE);
        else if (m_nSelRow >= 0 && m_nSelRow < GetRowCount() - 1) {
            EnsureRowVisible(m_nSelRow + 1, FALSE);
            SetSel(m_nSelRow + 1);
        }
        return TRUE;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_RIGHT:
        return CKtWindow::OnKeyMessage(msg);
    default:
        return FALSE;
    }
}

// ---- editing in place ----

HWND CKtListCtrl::GetEditorWnd() const {
    // The CKtEditCtrl object outlives its window between edits, so the window handle is tested and
    // not just the pointer.
    return m_pEditor && ::IsWindow(m_pEditor->GetSafeHwnd()) ? m_pEditor->GetSafeHwnd() : nullptr;
}

tagKtListCtrlItemData* CKtListCtrl::GetEditCell() const {
    HWND editor = GetEditorWnd();
    return editor ? reinterpret_cast<tagKtListCtrlItemData*>(::GetWindowLongPtrW(editor, GWLP_USERDATA)) : nullptr;
}

void CKtListCtrl::OpenEditor(tagKtListCtrlItemData* cell) {
    if (!cell || !m_hOwner) return;
    // Scrolling comes first because it changes the rectangle computed next.
    EnsureRowVisible(cell->row, FALSE);
    RECT rc;
    if (!CellRect(cell, &rc)) return;
    // The cell may extend beyond the control, and a child window is clipped to its parent but not
    // to this control, so its sides are limited here.
    rc.left = std::max(rc.left, static_cast<LONG>(m_nX + 1));
    rc.right = std::min(rc.right, static_cast<LONG>(HasVScroll() ? m_nX + m_nWidth - 16 : m_nX + m_nWidth + 1));
    // An inset of two pixels leaves the one-pixel frame that DrawRows paints around the field
    // visible.
    const RECT inner{rc.left + 2, rc.top + 2, rc.right - 2, rc.bottom - 2};
    if (!m_pEditor) {
        m_pEditor = std::make_unique<CKtEditCtrl>();
        // The list decides when an edit ends: it commits the text first.
        m_pEditor->SetDestroyOnKillFocus(FALSE);
    }
    HWND editor = GetEditorWnd();
    if (!editor) {
        if (!m_pEditor->Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, inner, CWnd::FromHandle(m_hOwner),
                               static_cast<UINT>(m_nID)))
            return;
        m_pEditor->SetFont(m_hEditorFont, TRUE);
        editor = m_pEditor->GetSafeHwnd();
    } else if (GetEditCell() && GetEditCell() != cell) {
        // The window still holds the previous cell's text, which has to be stored before the
        // pointer and the text are replaced.
        CommitEdit();
        m_pEditor->ShowWindow(SW_HIDE);
    }
    ::SetWindowLongPtrW(editor, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cell));
    m_pEditor->SetWindowText(cell->GetText() ? cell->GetText() : L"");
    m_pEditor->ShowWindow(SW_SHOW);
    m_pEditor->SetFocus();
    m_pEditor->MoveWindow(inner.left, inner.top, inner.right - inner.left, inner.bottom - inner.top, TRUE);
}

void CKtListCtrl::CommitEdit() {
    HWND editor = GetEditorWnd();
    tagKtListCtrlItemData* cell = GetEditCell();
    if (!cell) return;
    // Once only: the window no longer stands for the cell.
    ::SetWindowLongPtrW(editor, GWLP_USERDATA, 0);
    CString text;
    m_pEditor->GetWindowText(text);
    // A null text and an empty field count as equal, so opening and leaving a blank cell reports
    // no change.
    const bool changed = cell->text ? std::wcscmp(cell->GetText(), text.GetString()) != 0 : !text.IsEmpty();
    cell->text = text.IsEmpty() ? nullptr : Copy(text.GetString());
    Draw(nullptr, nullptr);
    // Sent, not posted: the owner deals with the change before this call returns, and can already
    // read the new text from the cell. Row 3 of column 1 arrives as low word 3 and high word 1.
    if (changed && m_hOwner)
        ::SendMessageW(m_hOwner, UM_LISTCTRLCELLCHANGED, reinterpret_cast<WPARAM>(this),
                       static_cast<LPARAM>(MAKELONG(cell->row, cell->column->index)));
}

void CKtListCtrl::CloseEditor() {
    if (!GetEditorWnd()) return;
    // Hidden first, so that the redraw of the commit no longer draws the field.
    m_pEditor->ShowWindow(SW_HIDE);
    CommitEdit();
    // The owner's handler ran inside CommitEdit and may have closed the editor, so the window is
    // looked up again.
    if (GetEditorWnd()) m_pEditor->DestroyWindow();
}

// ---- menus ----

UINT CKtListCtrl::TrackMenu(CKtMenuEx* menu, const POINT* pt) {
    POINT screen = *pt;
    ::ClientToScreen(m_hOwner, &screen);
    // TPM_RETURNCMD makes the chosen id the return value, 0 when the menu is dismissed, and
    // TPM_NONOTIFY keeps menu messages from the owner. The position has to be in screen
    // coordinates, hence the conversion above.
    return menu->TrackPopup(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, screen.x, screen.y,
                            CWnd::FromHandle(m_hOwner));
}

void CKtListCtrl::OnBodyRButtonUp(POINT* pt) {
    CKtWindow::OnBodyRButtonUp(pt);
    if (!m_bMenusAllowed || !pt || IsOnScrollBar(pt)) return;
    RECT header, body;
    GetHeaderArea(&header);
    if (Contains(header, pt)) {
        if (m_pHeaderMenu) ShowHeaderMenu(pt);
        return;
    }
    GetBodyArea(&body);
    if (!Contains(body, pt)) return;
    if (tagKtListCtrlItemData* cell = CellAt(pt)) {
        // The button may come up over another cell than the one it went down on; then no menu
        // appears.
        if (cell == m_pFocusCell) ShowRowMenu(pt);
        return;
    }
    ShowEmptyMenu(pt);
}

void CKtListCtrl::ShowHeaderMenu(const POINT* pt) {
    if (CKtMenuEx* view = m_pHeaderMenu->GetSubMenu(0))
        for (int i = 0; i < GetColumnCount(); ++i) view->CheckItemAt(i, !m_columns[static_cast<size_t>(i)]->hidden);
    const UINT cmd = TrackMenu(m_pHeaderMenu.get(), pt);
    if (cmd < 1 || cmd > static_cast<UINT>(GetColumnCount())) return;
    tagKtListCtrlColumnData* column = m_columns[cmd - 1].get();
    column->hidden = !column->hidden;
    RecalcScroll();
    Draw(nullptr, nullptr);
}

void CKtListCtrl::ShowRowMenu(const POINT* pt) {
    if (!m_pRowMenu) {
        m_pRowMenu = std::make_unique<CKtMenuEx>();
        m_pRowMenu->Create();
        m_pRowMenu->AppendItem(CmdMoveUp, L"Move &Up");
        m_pRowMenu->AppendItem(CmdMoveDown, L"Move &Down");
        m_pRowMenu->AppendSeparator();
        m_pRowMenu->AppendItem(CmdRemoveLine, L"&Remove Line");
        m_pRowMenu->AppendItem(CmdRemoveAll, L"Remove &All Lines");
    }
    const UINT cmd = TrackMenu(m_pRowMenu.get(), pt);
    const int row = m_pFocusCell ? m_pFocusCell->row : m_nSelRow;
    switch (cmd) {
    case CmdMoveUp: MoveRowUp(row); break;
    case CmdMoveDown: MoveRowDown(row); break;
    case CmdRemoveLine: RemoveRow(row, TRUE); break;
    case CmdRemoveAll: RemoveAll(TRUE); break;
    default: break;
    }
    // The message goes out after the command has been carried out, so the owner finds the list
    // already changed.
    if (cmd != 0 && m_hOwner)
        ::PostMessageW(m_hOwner, UM_LISTCTRLMENUCMD, reinterpret_cast<WPARAM>(this), static_cast<LPARAM>(cmd));
}

void CKtListCtrl::ShowEmptyMenu(const POINT* pt) {
    if (!m_pEmptyMenu) {
        m_pEmptyMenu = std::make_unique<CKtMenuEx>();
        m_pEmptyMenu->Create();
        m_pEmptyMenu->AppendItem(CmdRemoveAll, L"Remove &All Lines");
    }
    const UINT cmd = TrackMenu(m_pEmptyMenu.get(), pt);
    // Read before RemoveAll empties the list.
    const bool hadRows = GetRowCount() > 0;
    if (cmd == CmdRemoveAll) RemoveAll(TRUE);
    if (hadRows && m_hOwner)
        ::PostMessageW(m_hOwner, UM_LISTCTRLMENUCMD, reinterpret_cast<WPARAM>(this), static_cast<LPARAM>(cmd));
}

// ---- drawing ----

void CKtListCtrl::DrawBody(Graphics* g, const RECT* rc) {
    if (!m_bVisible || !g || !rc) return;
    const int x = rc->left, y = rc->top, w = rc->right - rc->left, h = rc->bottom - rc->top;
    g->SetSmoothingMode(SmoothingModeNone);
    SolidBrush back(KtColor(clrCtrlBK));
    g->FillRectangle(&back, x, y, w, h);
    DrawHeader(g, rc);
    DrawRows(g, rc);
    g->ResetClip();
    DrawScrollBars(g, rc);
    g->SetSmoothingMode(SmoothingModeNone);
    if (m_bResizing) {
        // The guide line, relative to the control as drawn.
        const int lx = m_nResizeLineX - m_nX + x;
        const int bodyW = w - 2 - (HasVScroll() ? 17 : 0);
        if (lx >= x + 1 && lx < x + 1 + bodyW) {
            SolidBrush line(KtColor(clrDlgEdge));
            g->FillRectangle(&line, lx, y, 1, HasHScroll() ? h - 18 : h - 1);
        }
    }
    Pen edge(KtColor(clrDlgEdge));
    g->DrawRectangle(&edge, x, y, w - 1, h - 1);
    // Drawn last so that it dims the rows, the bars and the frame alike.
    if (!m_bEnabled) {
        SolidBrush veil(KtColor(clrDlgBK, 150));
        g->FillRectangle(&veil, x, y, w, h);
    }
}

void CKtListCtrl::DrawHeader(Graphics* g, const RECT* rc) {
    const int x = rc->left, y = rc->top, w = rc->right - rc->left;
    const int hw = w - 2 - (HasVScroll() ? 17 : 0);
    const int hh = m_nHeaderHeight;
    g->SetSmoothingMode(SmoothingModeNone);
    LinearGradientBrush gradient(Point(0, y), Point(0, y + hh + 1), KtColor(clrCtrlBK), KtColor(clrDlgBK));
    g->FillRectangle(&gradient, x + 1, y, hw, hh + 1);
    SolidBrush topLine(KtColor(clrCtrlBK));
    g->FillRectangle(&topLine, x + 1, y, hw, 1);
    if (m_columns.empty()) return;

    g->SetClip(Rect(x + 1, y, hw, hh + 1));
    g->SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
    Font font(L"Arial", 13, FontStyleRegular, UnitPixel);
    StringFormat format;
    format.SetAlignment(StringAlignmentNear);
    format.SetLineAlignment(StringAlignmentCenter);
    SolidBrush text(KtColor(AdjustColor(clrText, -40)));
    SolidBrush separator(KtColor(clrDlgEdge));
    // Columns placed as on the control, relative to the drawn rectangle.
    int left = x + 1 - m_siH.nPos;
    for (const auto& c : m_columns) {
        if (c->hidden) continue;
        const int colLeft = left;
        left += c->width;
        // Columns run left to right, so the first one beyond the right edge ends the loop, while
        // those scrolled off to the left are skipped.
        if (colLeft >= x + 1 + hw) break;
        if (colLeft + c->width <= x + 1) continue;
        g->FillRectangle(&separator, colLeft + c->width - 1, y + 4, 1, hh - 10);
        if (!c->title || !c->title[0]) continue;
        // SetClip replaces the clip of the previous column; intersecting alone would leave an
        // empty area from the second title on. The three pixels taken off the width keep the text
        // away from the separator.
        g->SetClip(Rect(x + 1, y, hw, hh + 1));
        g->IntersectClip(Rect(colLeft, y, c->width - 3, hh + 1));
        g->DrawString(c->title.get(), -1, &font, PointF(static_cast<REAL>(colLeft + 2), static_cast<REAL>(y + hh / 2)),
                      &format, &text);
    }
    g->ResetClip();
}

void CKtListCtrl::DrawRows(Graphics* g, const RECT* rc) {
    const int x = rc->left, y = rc->top, w = rc->right - rc->left, h = rc->bottom - rc->top;
    const Rect body(x + 1, y + m_nHeaderHeight + 2, w - 2 - (HasVScroll() ? 17 : 0),
                    h - m_nHeaderHeight - 19 + (HasHScroll() ? 0 : 17));
    if (m_columns.empty() || body.Width <= 0 || body.Height <= 0) return;
    g->SetSmoothingMode(SmoothingModeNone);
    g->SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
    Font font(L"Arial", 13, FontStyleRegular, UnitPixel);
    StringFormat format;
    format.SetAlignment(StringAlignmentNear);
    format.SetLineAlignment(StringAlignmentCenter);
    SolidBrush text(KtColor(clrText));
    SolidBrush selected(KtColor(clrDlgBK));
    SolidBrush even(KtColor(AdjustColor(clrCtrlBK, 10)));
    SolidBrush odd(KtColor(clrCtrlBK));
    SolidBrush field(KtColor(clrCtrlBK));
    Pen fieldEdge(KtColor(clrDlgEdge));
    const int focusRow = m_pFocusCell ? m_pFocusCell->row : -1;
    const bool editing = GetEditorWnd() && ::IsWindowVisible(GetEditorWnd());
    const tagKtListCtrlItemData* editCell = editing ? m_pFocusCell : nullptr;
    const int bodyRight = body.X + body.Width, bodyBottom = body.Y + body.Height;

    // The first row that reaches into the body, found once: rows have the
    // same height in every column.
    const tagKtListCtrlColumnData* rows = FirstVisibleColumn();
    if (!rows) return;
    size_t firstRow = 0;
    int firstTop = y + m_nHeaderHeight + 2 - m_siV.nPos;
    // With rows of 20 and position 50, rows 0 and 1 are passed and row 2 starts 10 pixels above
    // the body.
    while (firstRow < rows->cells.size() && firstTop + rows->cells[firstRow]->height <= body.Y)
        firstTop += rows->cells[firstRow++]->height;

    int left = x + 1 - m_siH.nPos;
    for (const auto& c : m_columns) {
        if (c->hidden) continue;
        const int colLeft = left;
        left += c->width;
        if (colLeft >= bodyRight) break;  // this and every later column lie right of the body
        if (colLeft + c->width <= body.X) continue;
        int top = firstTop;
        for (size_t r = firstRow; r < c->cells.size(); ++r) {
            const auto& cell = c->cells[r];
            const int cellTop = top;
            top += cell->height;
            if (cellTop >= bodyBottom) break;
            const Rect cellRect(colLeft, cellTop, c->width, cell->height);
            // The previous text narrowed the clip to its own cell, so the full body is restored
            // before the next fill.
            g->SetClip(body);
            const SolidBrush* fill = (cell->selected || cell->row == focusRow) ? &selected
                                     : cell->row % 2 == 0                      ? &even
                                                                               : &odd;
            g->FillRectangle(fill, cellRect);
            if (cell.get() == editCell && c->kind == ColumnEdit) {
                g->FillRectangle(&field, cellRect);
                g->DrawRectangle(&fieldEdge, colLeft + 1, cellTop + 1, c->width - 3, cell->height - 3);
            }
            // The stripe is painted before this test, so blank cells keep their background.
            if (!cell->text || !cell->text[0]) continue;
            g->IntersectClip(cellRect);
            g->DrawString(cell->text.get(), -1, &font,
                          PointF(static_cast<REAL>(colLeft + 2), static_cast<REAL>(cellTop + cell->height / 2)),
                          &format, &text);
        }
    }
    g->ResetClip();
}
