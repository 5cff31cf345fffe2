// The two list boxes on the in-memory backend: their scroll ranges, the
// vertical box's hit indexes and notifications, its empty-area menu, keys,
// drawing, and creation from the skin layout.
#include "ListsHost.h"

#include "ColorScheme.h"
#include "KtHListBox.h"
#include "KtMenuEx.h"
#include "KtVListBox.h"

#include <gtest/gtest.h>

#include <string>

using liststest::ChooseItem;
using liststest::Host;
using liststest::MenuWatch;
using liststest::Note;
using liststest::Rgb;

namespace {

// Opens the box's protected menu pointer to the tests, so that the entries can be examined after
// the menu has closed. The box keeps ownership.
class ProbeVListBox : public CKtVListBox {
public:
    CKtMenuEx* Menu() const { return m_pMenu.get(); }
};

}  // namespace

TEST(ListsListBox, ScrollRanges) {
    struct Case {
        int w, h;
        int perRow;
        int vMax, vPage;  // 0: no bar
    };
    // In the rows with a bar the page is the height less 2, and the maximum is what is missing
    // from a content height of 100: 101 high gives page 99 and maximum 1, 60 high gives 58 and 42.
    // At 102 the page reaches 100 and the bar goes.
    const Case cases[] = {
        {300, 101, 2, 1, 99},  // the reserved empty row does not fit
        {300, 102, 2, 0, 0},
        {300, 60, 2, 42, 58},
        {50, 400, 1, 0, 0},  // at least one cell per row
        {102, 150, 1, 0, 0},
    };
    for (const Case& c : cases) {
        Host host;
        auto* v = host.Add(new CKtVListBox(), 1, CTRLKIND_VLISTBOX, 10, 10, c.w, c.h);
        const std::string what = std::to_string(c.w) + " x " + std::to_string(c.h);
        EXPECT_EQ(v->GetCellsPerRow(), c.perRow) << what;
        EXPECT_EQ(v->GetVScrollInfo().nMax, c.vMax) << what;
        EXPECT_EQ(v->GetVScrollInfo().nPage, c.vPage) << what;
        EXPECT_EQ(v->HasVScroll(), c.vMax > 0) << what;
        EXPECT_FALSE(v->HasHScroll()) << what;

        // It gets the same sizes as the vertical box, including those at which that one needs a
        // bar.
        auto* hb = host.Add(new CKtHListBox(), 2, CTRLKIND_HLISTBOX, 10, 200, c.w, c.h);
        EXPECT_FALSE(hb->HasHScroll()) << what << ": an empty horizontal box never scrolls";
        EXPECT_FALSE(hb->HasVScroll()) << what;
    }
}

TEST(ListsListBox, PressesReportTheHitIndex) {
    // The cell area is (x+1, y+1) to (x+w-18, y+h) with the bar, x+w-1 without.
    struct Case {
        const char* what;
        int h;  // 80: with the bar; 150: without
        int px, py;
        LPARAM hit;
    };
    const int x = 20, y = 30, w = 300;
    // The box is empty, so -1 means a press in the cell area that hits no entry and -2 a press
    // outside that area. With x = 20 and w = 300, the area ends before column 302 with the bar and
    // before 319 without it. Column 310 is therefore on the bar at height 80, but in the cell area
    // at height 150.
    const Case cases[] = {
        {"cell area", 80, x + 50, y + 40, -1},
        {"last column of the cell area", 80, x + w - 19, y + 40, -1},
        {"on the scroll bar", 80, x + w - 10, y + 40, -2},
        {"left frame column", 80, x, y + 40, -2},
        {"top frame row", 80, x + 50, y, -2},
        {"where the bar would be", 150, x + w - 10, y + 40, -1},
        {"right frame column without the bar", 150, x + w - 1, y + 40, -2},
    };
    for (const Case& c : cases) {
        Host host;
        auto* v = host.Add(new CKtVListBox(), 1, CTRLKIND_VLISTBOX, x, y, w, c.h);
        host.Click(c.px, c.py);
        // Taking the notices here also clears them, so that the count after the right press below
        // covers that press alone.
        std::vector<Note> notes = host.Take(UM_LISTBOXSELCHANGE);
        ASSERT_EQ(notes.size(), 1u) << c.what;
        EXPECT_EQ(notes[0].wParam, reinterpret_cast<WPARAM>(v)) << c.what;
        EXPECT_EQ(notes[0].lParam, c.hit) << c.what;
        EXPECT_TRUE(v->IsFocused()) << c.what;
        EXPECT_EQ(host.manager().GetFocusControl(), v) << c.what;

        // A right press reports the same; the release opens no menu outside the cell area.
        MenuWatch watch;
        // Escape closes whatever menu opens, so no command is carried out.
        host.RightClickMenu(c.px, c.py, {VK_ESCAPE});
        notes = host.Take(UM_LISTBOXSELCHANGE);
        ASSERT_EQ(notes.size(), 1u) << c.what;
        EXPECT_EQ(notes[0].lParam, c.hit) << c.what;
        // The scroll bar lies outside the cell area but has a context menu of its own, so a right
        // click there opens one menu although the hit is -2.
        const bool onBar = c.hit == -2 && c.px == x + w - 10 && c.h == 80;
        // The condition groups as (hit is -1 or on the bar) ? 1 : 0. A press on the left frame
        // column, for example, expects 0.
        EXPECT_EQ(watch.count(), c.hit == -1 || onBar ? 1 : 0) << c.what;
        EXPECT_EQ(v->GetSel(), -1) << c.what;
    }
}

TEST(ListsListBox, DoubleClickIsPosted) {
    Host host;
    auto* v = host.Add(new CKtVListBox(), 1, CTRLKIND_VLISTBOX, 20, 30, 300, 200);
    host.DoubleClick(60, 60);
    std::vector<Note> notes = host.Take(UM_LISTBOXDBLCLK);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].wParam, reinterpret_cast<WPARAM>(v));
    // The point is in the cell area of an empty box, so the index is -1, as for a single press.
    EXPECT_EQ(notes[0].lParam, -1);
}

TEST(ListsListBox, EmptyAreaMenuOffersRemoveAll) {
    Host host;
    auto* v = host.Add(new ProbeVListBox(), 1, CTRLKIND_VLISTBOX, 20, 30, 300, 200);
    {
        // The inner block ends this watch before the second one is made further down, so each
        // counts only its own clicks.
        MenuWatch watch;
        host.RightClickMenu(60, 60, ChooseItem(0));
        EXPECT_EQ(watch.count(), 1);
    }
    std::vector<Note> notes = host.Take(UM_LISTBOXMENUOPEN);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].wParam, reinterpret_cast<WPARAM>(v));
    EXPECT_EQ(notes[0].lParam, 0);
    ASSERT_NE(v->Menu(), nullptr);
    ASSERT_EQ(v->Menu()->GetItemCount(), 1);
    EXPECT_EQ(v->Menu()->GetItemID(0), CKtVListBox::CmdRemoveAll);
    wchar_t text[32] = {};
    GetMenuStringW(v->Menu()->GetSafeHmenu(), 0, text, 32, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), L"Remove All");
    // Choosing it leaves the empty box as it was.
    EXPECT_EQ(v->GetEntryCount(), 0);
    EXPECT_FALSE(v->HasVScroll());

    // Switched off: no notice, no menu.
    v->SetMenusAllowed(FALSE);
    MenuWatch off;
    // The same point as before, so only the switch can account for the missing menu.
    host.RightClickMenu(60, 60, {VK_ESCAPE});
    EXPECT_EQ(off.count(), 0);
    EXPECT_TRUE(host.Take(UM_LISTBOXMENUOPEN).empty());
}

TEST(ListsListBox, KeysAndFocus) {
    Host host;
    // At 60 high the vertical box has a bar with a range of 42, which the Down key needs to have
    // anything to scroll.
    auto* v = host.Add(new CKtVListBox(), 1, CTRLKIND_VLISTBOX, 20, 30, 300, 60);
    auto* hb = host.Add(new CKtHListBox(), 2, CTRLKIND_HLISTBOX, 20, 200, 300, 60);
    MSG del{};
    del.message = WM_KEYDOWN;
    del.wParam = VK_DELETE;
    // The same message is passed in before and after the click, so the focus alone decides whether
    // the box accepts it.
    EXPECT_FALSE(v->OnKeyMessage(&del)) << "without the focus";
    host.Click(40, 50);
    EXPECT_TRUE(v->OnKeyMessage(&del));
    host.Key(VK_DOWN);
    EXPECT_EQ(v->GetVScrollInfo().nPos, 1) << "the arrow keys scroll the vertical box";

    // The horizontal box takes the focus on a click and tells nothing.
    host.Take();
    // The notices of the vertical box were taken just above, so what the loop below sees comes
    // from this click and the key after it.
    host.Click(40, 220);
    EXPECT_TRUE(hb->IsFocused());
    EXPECT_FALSE(v->IsFocused());
    EXPECT_EQ(host.manager().GetFocusControl(), hb);
    EXPECT_TRUE(hb->OnKeyMessage(&del));
    // WM_COMMAND is let through; any other message here would be a notice that the horizontal box
    // should not send.
    for (const Note& n : host.Take()) EXPECT_EQ(n.message, static_cast<UINT>(WM_COMMAND));
    // The wheel is handled without a bar.
    EXPECT_TRUE(hb->OnMouseWheel(0, -120, 0, 0));
}

TEST(ListsListBox, Drawing) {
    Host host;
    host.Add(new CKtVListBox(), 1, CTRLKIND_VLISTBOX, 20, 30, 300, 80);
    host.Add(new CKtHListBox(), 2, CTRLKIND_HLISTBOX, 20, 200, 300, 60);
    host.PaintNow();
    const uint32_t ctrl = Rgb(clrCtrlBK);
    // Vertical: clrCtrlBK without a frame, with its bar.
    EXPECT_EQ(host.Pixel(20, 30), ctrl);
    EXPECT_EQ(host.Pixel(60, 60), ctrl);
    // The box is only 80 high, so it has a bar, and (310, 37) falls on the arrow at its top.
    EXPECT_EQ(host.Pixel(20 + 300 - 10, 30 + 7), Rgb(clrDlgBK)) << "up arrow face";
    // Horizontal: white inside a black frame.
    EXPECT_EQ(host.Pixel(20, 200), 0x000000u);
    // The last pixel of the box: 20 + 300 - 1 across and 200 + 60 - 1 down. With the first corner
    // it shows that the frame reaches both ends.
    EXPECT_EQ(host.Pixel(319, 259), 0x000000u);
    EXPECT_EQ(host.Pixel(60, 230), 0xFFFFFFu);
}

TEST(ListsListBox, CreatedFromTheSkinLayout) {
    Host host;
    host.manager().LoadSkinText(host.hwnd(),
                                "<skin>"
                                "<vlistbox x=\"10\" y=\"20\" width=\"200\" height=\"90\" id=\"7\" fontid=\"2\"/>"
                                "<hlistbox x=\"10\" y=\"150\" width=\"250\" height=\"60\" id=\"7\"/>"
                                "</skin>");
    // Both boxes in the layout have the identifier 7, so the lookup must go by kind as well. The
    // cast gives null if the control is of another class, which the assertions below catch before
    // the pointers are used.
    auto* v = dynamic_cast<CKtVListBox*>(host.manager().FindControl(7, CTRLKIND_VLISTBOX));
    auto* hb = dynamic_cast<CKtHListBox*>(host.manager().FindControl(7, CTRLKIND_HLISTBOX));
    ASSERT_NE(v, nullptr);
    ASSERT_NE(hb, nullptr);
    RECT r;
    v->GetRect(&r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    // The right and bottom edges are exclusive: 10 + 200 and 20 + 90.
    EXPECT_EQ(r.right, 210);
    EXPECT_EQ(r.bottom, 110);
    EXPECT_EQ(v->GetFontId(), 2);
    EXPECT_EQ(v->GetKind(), static_cast<UINT>(CTRLKIND_VLISTBOX));
    EXPECT_EQ(hb->GetKind(), static_cast<UINT>(CTRLKIND_HLISTBOX));
    EXPECT_EQ(v->GetOwner(), host.hwnd());
    EXPECT_TRUE(v->HasVScroll()) << "90 high: the reserved row does not fit";
}
