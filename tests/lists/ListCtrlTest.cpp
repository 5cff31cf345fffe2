// The list control on the in-memory backend: scroll ranges, column
// resizing, selection by mouse and keys, row moves and removal, editing in
// place, the context menus, drawing, and creation from the skin layout.
#include "ListsHost.h"

#include "ColorScheme.h"
#include "KtListCtrl.h"
#include "KtMenuEx.h"
#include "KtVListBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using liststest::ChooseItem;
using liststest::Host;
using liststest::MenuWatch;
using liststest::Note;
using liststest::Rgb;

namespace {

// The list sits at (20, 30), 300 x 200: the header covers y 30..55, rows
// start at y 57 and are 22 high. Columns: "Index" 60 (x 21..81), "X" 60
// and edited in place (81..141), "Name" 120 (141..261).
constexpr int X = 20, Y = 30, W = 300, H = 200;
constexpr int kBodyTop = Y + 25 + 2;

int RowMid(int row) { return kBodyTop + 22 * row + 11; }
constexpr int kIndexX = 51, kEditX = 111, kNameX = 200;

struct Fixture {
    Host host;
    CKtListCtrl* list;
    explicit Fixture(int rows = 5) {
        list = new CKtListCtrl();
        host.Add(list, 9, CTRLKIND_LISTCTRL, X, Y, W, H);
        list->AddColumn(CKtListCtrl::ColumnText, 60, L"Index", FALSE);
        list->AddColumn(CKtListCtrl::ColumnEdit, 60, L"X", FALSE);
        list->AddColumn(CKtListCtrl::ColumnText, 120, L"Name", FALSE);
        for (int i = 0; i < rows; ++i) {
            list->AddRow(std::to_wstring(i).c_str(), 0);
            list->SetCellText(2, i, (L"row " + std::to_wstring(i)).c_str(), FALSE);
        }
        list->RecalcScroll();
        host.PaintNow();
        host.Take();
    }
    std::vector<LPARAM> Sent(UINT message) {
        std::vector<LPARAM> out;
        for (const Note& n : host.Take(message)) {
            EXPECT_EQ(n.wParam, reinterpret_cast<WPARAM>(list));
            out.push_back(n.lParam);
        }
        return out;
    }
    std::wstring Text(int column, int row) { return list->GetCellText(column, row).GetString(); }
    // The rows' texts in the first column, top to bottom.
    std::wstring Order() {
        std::wstring s;
        for (int r = 0; r < list->GetRowCount(); ++r) s += Text(0, r);
        return s;
    }
    void TypeText(const std::wstring& text) {
        for (wchar_t ch : text) host.Type(static_cast<UINT>(ch), std::wstring(1, ch));
    }
};

}  // namespace

// ---- structure and scroll ranges ----

TEST(ListsListCtrl, ScrollRangesFollowContentSize) {
    // Content: width 20 + columns, height 20 + rows x 22; body height
    // B = 200 - 25 = 175.
    struct Case {
        int columnWidth;  // one column
        int rows;
        int hMax, hPage, vMax, vPage;  // 0, 0: no bar
    };
    const Case cases[] = {
        {100, 3, 0, 0, 0, 0},         // fits
        {100, 10, 0, 0, 67, 173},     // taller only
        {270, 3, 0, 0, 0, 0},         // 290 wide still fits in w - 2
        {270, 10, 9, 281, 84, 156},   // both
        {380, 3, 102, 298, 0, 0},     // wider only
        {380, 7, 119, 281, 18, 156},  // wider, and then too tall for the shortened body
        {180, 7, 0, 0, 1, 173},       // 174 high: one pixel too tall
    };
    for (const Case& c : cases) {
        Host host;
        auto* list = host.Add(new CKtListCtrl(), 1, CTRLKIND_LISTCTRL, X, Y, W, H);
        list->AddColumn(0, c.columnWidth, L"A", FALSE);
        for (int i = 0; i < c.rows; ++i) list->AddRow(L"r", 0);
        list->RecalcScroll();
        const std::string what = std::to_string(c.columnWidth) + " wide, " + std::to_string(c.rows) + " rows";
        EXPECT_EQ(list->GetHScrollInfo().nMax, c.hMax) << what;
        EXPECT_EQ(list->GetHScrollInfo().nPage, c.hPage) << what;
        EXPECT_EQ(list->GetVScrollInfo().nMax, c.vMax) << what;
        EXPECT_EQ(list->GetVScrollInfo().nPage, c.vPage) << what;
    }
}

TEST(ListsListCtrl, EmptyListAndOutOfRangeIndexes) {
    Host host;
    auto* list = host.Add(new CKtListCtrl(), 1, CTRLKIND_LISTCTRL, X, Y, W, H);
    list->RecalcScroll();
    EXPECT_EQ(list->GetRowCount(), 0);
    EXPECT_FALSE(list->HasVScroll());
    EXPECT_EQ(list->GetHeaderMenu(), nullptr);
    host.PaintNow();
    // Only the header background: the gradient from clrCtrlBK down to clrDlgBK.
    const uint32_t top = host.Pixel(100, Y + 2), bottom = host.Pixel(100, Y + 25);
    EXPECT_NEAR(static_cast<int>(top & 0xFF), GetBValue(clrCtrlBK), 6);
    EXPECT_NEAR(static_cast<int>(bottom & 0xFF), GetBValue(clrDlgBK), 6);
    EXPECT_EQ(host.Pixel(100, 150), Rgb(clrCtrlBK));

    list->AddColumn(0, 50, L"A", FALSE);
    list->AddRow(L"one", 7);
    EXPECT_EQ(list->GetCellText(0, 0), CString(L"one"));
    EXPECT_EQ(list->GetCellText(1, 0), CString(L""));
    EXPECT_EQ(list->GetCellText(0, 1), CString(L""));
    EXPECT_EQ(list->GetCellText(-1, 0), CString(L""));
    list->SetCellText(0, 5, L"x", TRUE);
    list->SetCellText(3, 0, L"x", TRUE);
    list->RemoveRow(4, TRUE);
    list->SetSel(3);
    EXPECT_EQ(list->GetRowCount(), 1);
    EXPECT_EQ(list->GetSel(), -1);
    EXPECT_EQ(list->GetColumn(0)->cells[0]->data, 7);
    list->SetCellText(0, 0, nullptr, FALSE);
    EXPECT_EQ(list->GetColumn(0)->cells[0]->GetText(), nullptr);
}

// ---- column resizing ----

TEST(ListsListCtrl, DraggingAColumnBorder) {
    // The "Index" border: right edge 81, border pixel b0 = 80; the zone is
    // 77..83. Width = (60 - 1) + (x - x0) - (x0 - b0), at least 20.
    struct Case {
        int pressX, moveX;
        int width;
    };
    const Case cases[] = {
        {80, 110, 89}, {80, 70, 49}, {82, 92, 67}, {80, 40, 20}, {80, -300, 20},
    };
    for (const Case& c : cases) {
        Fixture f;
        const std::string what = "press " + std::to_string(c.pressX) + " move " + std::to_string(c.moveX);
        f.host.MoveTo(c.pressX, Y + 10);
        EXPECT_EQ(Host::backend().cursorShape(), ktwin::CursorShape::SizeWE) << what;
        f.host.Press();
        ASSERT_TRUE(f.list->IsResizing()) << what;
        EXPECT_EQ(GetCapture(), f.host.hwnd()) << what;
        EXPECT_EQ(f.list->GetResizeLineX(), 80) << what;
        f.host.MoveTo(c.moveX, Y + 100);
        EXPECT_EQ(f.list->GetColumn(0)->width, c.width) << what;
        EXPECT_EQ(f.list->GetResizeLineX(), 21 + c.width - 1) << what;
        EXPECT_EQ(f.host.Pixel(21 + c.width - 1, Y + 150), Rgb(clrDlgEdge)) << what << ": guide line";
        // The next column follows.
        RECT cell;
        ASSERT_TRUE(f.list->GetCellRect(1, 0, &cell));
        EXPECT_EQ(cell.left, 21 + c.width) << what;
        f.host.Release();
        EXPECT_FALSE(f.list->IsResizing()) << what;
        EXPECT_EQ(GetCapture(), nullptr) << what;
        EXPECT_EQ(f.list->GetSel(), -1) << what << ": a resize selects nothing";
    }
}

TEST(ListsListCtrl, WideningAColumnGrowsTheScrollRange) {
    Fixture f;
    EXPECT_FALSE(f.list->HasHScroll());
    f.host.MoveTo(260, Y + 10);  // the "Name" border, b0 = 260
    f.host.Press();
    f.host.MoveTo(260 + 100, Y + 10);
    // W = 20 + 60 + 60 + 219 = 359 > 298; rows 130 <= 156: a horizontal bar only.
    EXPECT_EQ(f.list->GetColumn(2)->width, 219);
    EXPECT_EQ(f.list->GetHScrollInfo().nMax, 359 - 298);
    f.host.Release();
}

// ---- selection ----

TEST(ListsListCtrl, MouseSelection) {
    Fixture f;
    f.host.Click(kNameX, RowMid(2));
    EXPECT_EQ(f.list->GetSel(), 2);
    EXPECT_EQ(f.Sent(UM_LISTCTRLSELCHANGE), std::vector<LPARAM>{2});
    EXPECT_EQ(f.list->GetFocusCell(), f.list->GetColumn(2)->cells[2].get());
    f.host.Click(kIndexX, RowMid(2));  // the same row: no notice
    EXPECT_TRUE(f.Sent(UM_LISTCTRLSELCHANGE).empty());
    f.host.Click(kIndexX, Y + 10);  // the header changes nothing
    EXPECT_EQ(f.list->GetSel(), 2);
    f.host.Click(kIndexX, RowMid(7));  // below the last row: nothing selected
    EXPECT_EQ(f.list->GetSel(), -1);
    EXPECT_EQ(f.list->GetFocusCell(), nullptr);
    EXPECT_EQ(f.Sent(UM_LISTCTRLSELCHANGE), std::vector<LPARAM>{-1});
    // A right press selects as well (its release opens the row menu).
    f.host.RightClickMenu(kNameX, RowMid(4), {VK_ESCAPE});
    EXPECT_EQ(f.list->GetSel(), 4);
    EXPECT_EQ(f.Sent(UM_LISTCTRLSELCHANGE), std::vector<LPARAM>{4});
}

TEST(ListsListCtrl, UpAndDownMoveTheSelection) {
    struct Case {
        int start;  // -1: no focused cell
        UINT vk;
        int sel;
        int vpos;  // expected vertical position after the key
    };
    // 12 rows: 284 high, a vertical bar (page 173, max 111).
    const Case cases[] = {
        {2, VK_DOWN, 3, 0},  {2, VK_UP, 1, 0},   {0, VK_UP, 0, 0},
        {11, VK_DOWN, 11, -1}, {-1, VK_DOWN, -1, 1},
        {7, VK_DOWN, 8, 26},  // row 8 ends at 255; its bottom comes to y + h - 1 = 229
    };
    for (const Case& c : cases) {
        Fixture f(12);
        const std::string what = "from " + std::to_string(c.start) + " key " + std::to_string(c.vk);
        f.host.Click(X + 5, Y + 5);  // the focus, in the header (no selection)
        if (c.start >= 0) f.list->SetSel(c.start);
        const int before = f.list->GetVScrollInfo().nPos;
        f.host.Take();
        f.host.Key(c.vk);
        EXPECT_EQ(f.list->GetSel(), c.sel) << what;
        if (c.vpos >= 0) EXPECT_EQ(f.list->GetVScrollInfo().nPos, c.vpos) << what;
        else EXPECT_EQ(f.list->GetVScrollInfo().nPos, before) << what;
        const size_t notices = f.Sent(UM_LISTCTRLSELCHANGE).size();
        EXPECT_EQ(notices, c.sel != c.start ? 1u : 0u) << what;
    }
}

TEST(ListsListCtrl, EnsureRowVisible) {
    struct Case {
        int row, start, end;
    };
    // 12 rows, body from 57; the limit is y + h - 1 = 229.
    const Case cases[] = {{8, 0, 26}, {0, 26, 0}, {3, 100, 65}, {2, 0, 0}, {11, 0, 92}};
    for (const Case& c : cases) {
        Fixture f(12);
        ASSERT_EQ(f.list->GetVScrollInfo().nMax, 111);
        // Scroll to the start position with the wheel and the arrow key.
        f.host.Click(X + 5, Y + 5);
        while (f.list->GetVScrollInfo().nPos + 10 <= c.start) f.host.Wheel(-120);
        while (f.list->GetVScrollInfo().nPos < c.start) f.host.Key(VK_DOWN);
        ASSERT_EQ(f.list->GetVScrollInfo().nPos, c.start);
        f.list->EnsureRowVisible(c.row, TRUE);
        EXPECT_EQ(f.list->GetVScrollInfo().nPos, c.end) << "row " << c.row << " from " << c.start;
    }
}

// ---- moving and removing rows ----

TEST(ListsListCtrl, RemoveRowRenumbersTheRowsAfterIt) {
    Fixture f;
    f.list->SetSel(3);
    f.list->RemoveRow(1, TRUE);
    EXPECT_EQ(f.Order(), L"0234");
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_EQ(f.list->GetColumn(c)->cells[static_cast<size_t>(r)]->row, r);
    EXPECT_EQ(f.Text(2, 1), L"row 2");
    // The selection stays on its row ("3"), now at index 2.
    EXPECT_EQ(f.list->GetSel(), 2);
    EXPECT_EQ(f.Text(0, f.list->GetSel()), L"3");
    EXPECT_EQ(f.list->GetFocusCell()->row, 2);
    // Removing the selected row leaves no selection.
    f.list->RemoveRow(2, TRUE);
    EXPECT_EQ(f.Order(), L"024");
    EXPECT_EQ(f.list->GetSel(), -1);
    EXPECT_EQ(f.list->GetFocusCell(), nullptr);
    f.list->RemoveAll(TRUE);
    EXPECT_EQ(f.list->GetRowCount(), 0);
    EXPECT_EQ(f.list->GetColumnCount(), 3);
}

TEST(ListsListCtrl, MoveRowUpAndDown) {
    struct Case {
        bool up;
        int row;
        const wchar_t* order;
        int sel;
    };
    const Case cases[] = {
        {true, 2, L"02134", 1}, {false, 2, L"01324", 3}, {true, 0, L"01234", 0}, {false, 4, L"01234", 4},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.list->SetSel(c.row);
        if (c.up)
            f.list->MoveRowUp(c.row);
        else
            f.list->MoveRowDown(c.row);
        EXPECT_EQ(f.Order(), c.order) << c.row;
        EXPECT_EQ(f.list->GetSel(), c.sel) << c.row;
        EXPECT_EQ(f.Text(2, c.sel), L"row " + std::to_wstring(c.row)) << "the whole row moved";
        for (int r = 0; r < 5; ++r) EXPECT_EQ(f.list->GetColumn(1)->cells[static_cast<size_t>(r)]->row, r);
    }
}

// ---- editing in place ----

TEST(ListsListCtrl, EditCommitsOnceWhenAnotherRowIsClicked) {
    Fixture f;
    f.host.Click(kEditX, RowMid(1));
    HWND editor = f.list->GetEditorWnd();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(GetFocus(), editor);
    EXPECT_EQ(GetDlgCtrlID(editor), 9) << "the list's identifier";
    // The cell (81, 79)-(141, 101) inset by 2.
    RECT r;
    GetWindowRect(editor, &r);
    POINT tl{r.left, r.top};
    ScreenToClient(f.host.hwnd(), &tl);
    EXPECT_EQ(tl.x, 83);
    EXPECT_EQ(tl.y, 81);
    EXPECT_EQ(r.right - r.left, 56);
    EXPECT_EQ(r.bottom - r.top, 18);
    // Drawn as a field under the editor.
    EXPECT_EQ(f.host.Pixel(82, 90), Rgb(clrDlgEdge));

    f.TypeText(L"40");
    EXPECT_TRUE(f.Sent(UM_LISTCTRLCELLCHANGED).empty()) << "nothing before the commit";
    f.host.Click(kIndexX, RowMid(3));
    EXPECT_EQ(f.list->GetEditorWnd(), nullptr);
    EXPECT_EQ(f.Text(1, 1), L"40");
    EXPECT_EQ(f.Sent(UM_LISTCTRLCELLCHANGED), std::vector<LPARAM>{MAKELONG(1, 1)});
    EXPECT_EQ(f.host.Pixel(82, 90), Rgb(clrCtrlBK)) << "the field is gone (odd row)";

    // The same cell again, no typing: nothing changes, nothing is sent.
    f.host.Click(kEditX, RowMid(1));
    ASSERT_NE(f.list->GetEditorWnd(), nullptr);
    wchar_t shown[16] = {};
    GetWindowTextW(f.list->GetEditorWnd(), shown, 16);
    EXPECT_EQ(std::wstring(shown), L"40");
    f.host.Click(kIndexX, RowMid(3));
    EXPECT_EQ(f.list->GetEditorWnd(), nullptr);
    EXPECT_EQ(f.Text(1, 1), L"40");
    EXPECT_TRUE(f.Sent(UM_LISTCTRLCELLCHANGED).empty());
}

TEST(ListsListCtrl, EditEndsWithEnterFocusLossAndDeactivation) {
    for (const char* how : {"enter", "another control", "deactivated", "header", "another edit cell"}) {
        Fixture f;
        auto* other = f.host.Add(new CKtVListBox(), 3, CTRLKIND_VLISTBOX, 350, 30, 120, 120);
        f.host.Click(kEditX, RowMid(2));
        ASSERT_NE(f.list->GetEditorWnd(), nullptr) << how;
        f.TypeText(L"7");
        const std::string h = how;
        if (h == "enter") {
            f.host.Key(VK_RETURN);
        } else if (h == "another control") {
            f.host.Click(400, 80);
            EXPECT_EQ(f.host.manager().GetFocusControl(), other) << how;
        } else if (h == "deactivated") {
            f.host.manager().RelayActivate(WA_INACTIVE);
        } else if (h == "header") {
            f.host.Click(kNameX, Y + 10);
        } else {
            f.host.Click(kEditX, RowMid(4));
        }
        EXPECT_EQ(f.Text(1, 2), L"7") << how;
        EXPECT_EQ(f.Sent(UM_LISTCTRLCELLCHANGED), std::vector<LPARAM>{MAKELONG(2, 1)}) << how;
        if (h == "another edit cell") {
            // The window stays and now edits row 4, with its (empty) text.
            ASSERT_NE(f.list->GetEditorWnd(), nullptr);
            EXPECT_EQ(f.list->GetEditCell(), f.list->GetColumn(1)->cells[4].get());
            EXPECT_EQ(GetWindowTextLengthW(f.list->GetEditorWnd()), 0);
        } else {
            EXPECT_EQ(f.list->GetEditorWnd(), nullptr) << how;
        }
    }
}

TEST(ListsListCtrl, EmptyingACellAndScrollingWhileEditing) {
    Fixture f(12);
    f.list->SetCellText(1, 0, L"12", FALSE);
    f.host.Click(kEditX, RowMid(0));
    ASSERT_NE(f.list->GetEditorWnd(), nullptr);
    SetWindowTextW(f.list->GetEditorWnd(), L"");
    f.host.Key(VK_RETURN);
    EXPECT_EQ(f.list->GetColumn(1)->cells[0]->GetText(), nullptr);
    EXPECT_EQ(f.Sent(UM_LISTCTRLCELLCHANGED).size(), 1u);

    // The wheel moves the rows: the edit ends rather than float over another row.
    f.host.Click(kEditX, RowMid(1));
    f.TypeText(L"5");
    f.host.MoveTo(kNameX, RowMid(5));
    f.host.Wheel(-120);
    EXPECT_EQ(f.list->GetVScrollInfo().nPos, 10);
    EXPECT_EQ(f.list->GetEditorWnd(), nullptr);
    EXPECT_EQ(f.Text(1, 1), L"5");

    // Removing rows while editing commits first and leaves no stale editor.
    f.host.Click(kEditX, RowMid(2));
    f.TypeText(L"9");
    f.list->RemoveRow(f.list->GetSel(), TRUE);
    EXPECT_EQ(f.list->GetEditorWnd(), nullptr);
    EXPECT_EQ(f.Sent(UM_LISTCTRLCELLCHANGED).size(), 2u);
}

// ---- context menus ----

TEST(ListsListCtrl, HeaderMenuHidesAndShowsColumns) {
    Fixture f(3);
    f.list->AddColumn(0, 200, L"Wide", TRUE);
    // W = 20 + 60 + 60 + 120 + 200 = 460: page 298, max 162.
    ASSERT_EQ(f.list->GetHScrollInfo().nMax, 162);
    CKtMenuEx* view = f.list->GetHeaderMenu()->GetSubMenu(0);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetItemCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(view->GetItemID(i), static_cast<UINT>(i + 1));

    // View > X (the second item).
    f.host.RightClickMenu(kNameX, Y + 10, {VK_HOME, VK_RIGHT, VK_DOWN, VK_RETURN});
    EXPECT_TRUE(f.list->GetColumn(1)->hidden);
    EXPECT_EQ(f.list->GetHScrollInfo().nMax, 102) << "the hidden width leaves the range at once";
    RECT cell;
    EXPECT_FALSE(f.list->GetCellRect(1, 0, &cell));
    ASSERT_TRUE(f.list->GetCellRect(2, 0, &cell));
    EXPECT_EQ(cell.left, 81);
    // Opened again, the marks show the visible columns.
    f.host.RightClickMenu(kNameX, Y + 10, {VK_ESCAPE});
    EXPECT_EQ(GetMenuState(view->GetSafeHmenu(), 0, MF_BYPOSITION) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(GetMenuState(view->GetSafeHmenu(), 1, MF_BYPOSITION) & MF_CHECKED, 0u);
    // And back.
    f.host.RightClickMenu(kNameX, Y + 10, {VK_HOME, VK_RIGHT, VK_DOWN, VK_RETURN});
    EXPECT_FALSE(f.list->GetColumn(1)->hidden);
    EXPECT_EQ(f.list->GetHScrollInfo().nMax, 162);
}

TEST(ListsListCtrl, RowMenuCommands) {
    // Items: 0 Move Up, 1 Move Down, 2 Remove Line, 3 Remove All Lines.
    struct Case {
        int row, item;
        const wchar_t* order;
        int sel;
        LPARAM command;
    };
    const Case cases[] = {
        {2, 0, L"02134", 1, 10}, {2, 1, L"01324", 3, 11}, {2, 2, L"0134", -1, 12}, {2, 3, L"", -1, 13},
        {0, 0, L"01234", 0, 10},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.host.RightClickMenu(kNameX, RowMid(c.row), ChooseItem(c.item));
        EXPECT_EQ(f.Order(), c.order) << c.item;
        EXPECT_EQ(f.list->GetSel(), c.sel) << c.item;
        EXPECT_EQ(f.Sent(UM_LISTCTRLMENUCMD), std::vector<LPARAM>{c.command}) << c.item;
    }
}

TEST(ListsListCtrl, EmptyAreaMenuAndMenusSwitchedOff) {
    {
        Fixture f;
        f.host.RightClickMenu(kNameX, RowMid(7), {VK_ESCAPE});
        EXPECT_EQ(f.Sent(UM_LISTCTRLMENUCMD), std::vector<LPARAM>{0}) << "cancelled with rows";
        f.host.RightClickMenu(kNameX, RowMid(7), ChooseItem(0));
        EXPECT_EQ(f.list->GetRowCount(), 0);
        EXPECT_EQ(f.Sent(UM_LISTCTRLMENUCMD), std::vector<LPARAM>{13});
        f.host.RightClickMenu(kNameX, RowMid(7), ChooseItem(0));
        EXPECT_TRUE(f.Sent(UM_LISTCTRLMENUCMD).empty()) << "no rows, no notice";
    }
    {
        Fixture f(12);
        f.list->SetMenusAllowed(FALSE);
        MenuWatch watch;
        f.host.RightClickMenu(kNameX, RowMid(2), {VK_ESCAPE});
        f.host.RightClickMenu(kNameX, Y + 10, {VK_ESCAPE});
        EXPECT_EQ(watch.count(), 0);
        EXPECT_EQ(f.list->GetSel(), 2) << "the right press still selects";
        // The scroll-bar menu stays.
        f.host.RightClickMenu(X + W - 10, Y + 100, {VK_ESCAPE});
        EXPECT_EQ(watch.count(), 1);
    }
}

// ---- drawing ----

TEST(ListsListCtrl, RowsHeaderAndFrameColours) {
    Fixture f;
    const uint32_t even = Rgb(AdjustColor(clrCtrlBK, 10)), odd = Rgb(clrCtrlBK), sel = Rgb(clrDlgBK);
    // Away from the texts: the right end of the "Name" cells.
    EXPECT_EQ(f.host.Pixel(255, RowMid(0)), even);
    EXPECT_EQ(f.host.Pixel(255, RowMid(1)), odd);
    EXPECT_EQ(f.host.Pixel(255, RowMid(2)), even);
    EXPECT_EQ(f.host.Pixel(X, Y + 100), Rgb(clrDlgEdge)) << "frame";
    EXPECT_EQ(f.host.Pixel(80, Y + 10), Rgb(clrDlgEdge)) << "column separator";
    // Some text is drawn in the first cell.
    bool textSeen = false;
    for (int x = 23; x < 40 && !textSeen; ++x)
        for (int y = RowMid(0) - 5; y < RowMid(0) + 5; ++y)
            if (f.host.Pixel(x, y) != even) textSeen = true;
    EXPECT_TRUE(textSeen);

    // The selected row in every column, and only that row, even after a
    // row selected by code is followed by a click on another.
    f.list->SetSel(0);
    f.host.Click(kIndexX, RowMid(3));
    for (int x : {55, 135, 255}) {
        EXPECT_EQ(f.host.Pixel(x, RowMid(3)), sel) << x;
        EXPECT_EQ(f.host.Pixel(x, RowMid(0)), even) << x;
    }

    // Disabled: covered with clrDlgBK at alpha 150.
    f.list->Enable(FALSE, TRUE);
    const uint32_t veiled = f.host.Pixel(255, RowMid(1));
    const int expected = (GetRValue(clrDlgBK) * 150 + GetRValue(clrCtrlBK) * 105) / 255;
    EXPECT_NEAR(static_cast<int>((veiled >> 16) & 0xFF), expected, 2);
}

TEST(ListsListCtrl, CreatedFromTheSkinLayout) {
    Host host;
    host.manager().LoadSkinText(host.hwnd(),
                                "<skin><listctrl x=\"5\" y=\"6\" width=\"250\" height=\"150\" id=\"4\" fontid=\"3\"/></skin>");
    auto* list = dynamic_cast<CKtListCtrl*>(host.manager().FindControl(4, CTRLKIND_LISTCTRL));
    ASSERT_NE(list, nullptr);
    RECT r;
    list->GetRect(&r);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.bottom, 156);
    EXPECT_EQ(list->GetFontId(), 3);
    EXPECT_EQ(list->GetKind(), static_cast<UINT>(CTRLKIND_LISTCTRL));
}
