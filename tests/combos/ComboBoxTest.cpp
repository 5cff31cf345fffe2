// The combo box on the in-memory backend: popup size and placement, the
// list's keys and mouse, choosing, GetCurSel, editable combo boxes, and the
// skin element.

#include "ComboTestHost.h"

#include "KtComboBox.h"
#include "KtComboBoxList.h"
#include "KtComboBoxWnd.h"

#include <gtest/gtest.h>

#include <string>

using combotest::Host;
using combotest::Received;

namespace {

constexpr int kComboId = 39;
// The combo box sits at client (20, 20), 120 x 22; the host at screen (100, 100).
constexpr int kFieldX = 20, kFieldY = 20, kFieldW = 120, kFieldH = 22;

// Each test builds its own Host inside the test body, so the owner window and its combo boxes are
// gone before TearDown runs. The static helpers reach the popup through GetDropWnd and allow for a
// combo box that has none yet.
class CombosComboBox : public ::testing::Test {
protected:
    void TearDown() override {
        // The backend outlives a single test, and one test shrinks the work area to 1040 pixels.
        // Without this reset, popups in later tests would be placed against the smaller screen.
        combotest::Backend().SetWorkArea(RECT{0, 0, 1920, 1080});
        Host::Pump();
    }

    // Adds a combo box at the fixed field position, filled with "Item 0", "Item 1" and so on, so a
    // test can work out the expected text from an index. The editable mode is set before the host
    // gets the control. The tests never delete the returned pointer.
    CKtComboBox* AddCombo(Host& host, int entries, BOOL editable = FALSE) {
        auto* combo = new CKtComboBox();
        combo->SetEditable(editable);
        host.Add<CKtComboBox>(kComboId, CTRLKIND_COMBOBOX, kFieldX, kFieldY, kFieldW, kFieldH, combo);
        for (int i = 0; i < entries; ++i) combo->AddString((L"Item " + std::to_wstring(i)).c_str());
        return combo;
    }
    // Opens the list and moves the test clock in 10 ms steps until the popup is fully opaque,
    // giving up after 5000 ms. ASSERT_TRUE needs a void function and returns only from Open; the
    // calling test carries on after a failure.
    static void Open(CKtComboBox* combo) {
        combo->ShowDropDown(TRUE);
        // The test clock runs on until the fade-in has ended.
        for (int ms = 0; ms < 5000 && combo->GetDropWnd() && combo->GetDropWnd()->GetAlpha() < 255; ms += 10)
            Host::Wait(10);
        ASSERT_TRUE(combo->GetDropWnd() && combo->GetDropWnd()->GetAlpha() == 255) << "the popup did not fade in";
    }
    // Without a popup window the rectangle stays all zero, so a size check fails with a plain
    // number.
    static RECT PopupRect(CKtComboBox* combo) {
        RECT r{0, 0, 0, 0};
        if (combo->GetDropWnd()) GetWindowRect(combo->GetDropWnd()->GetSafeHwnd(), &r);
        return r;
    }
    // A popup window may exist while hidden: other tests read the list of a combo box that was
    // never opened. Visibility therefore has to be asked for separately.
    static bool PopupVisible(CKtComboBox* combo) {
        return combo->GetDropWnd() && IsWindowVisible(combo->GetDropWnd()->GetSafeHwnd());
    }
    static CKtComboBoxList* List(CKtComboBox* combo) {
        return combo->GetDropWnd() ? combo->GetDropWnd()->GetList() : nullptr;
    }
    static CString Text(CKtComboBox* combo) {
        CString t;
        combo->GetText(t);
        return t;
    }

    testsupport::Watchdog dog{30, "combo box test"};
};

// The height is 22 pixels an entry plus 2, so 3 entries give 3 * 22 + 2 = 68. An empty list still
// gets 5 pixels. Nine entries make exactly 200, the maximum, and need no scroll bar; 20 would need
// 442, so the popup stays at 200 and scrolls.
TEST_F(CombosComboBox, PopupHeightFollowsTheEntriesUpToTheMaximum) {
    struct Case {
        int entries;
        int height;
        bool bar;
    };
    const Case cases[] = {{0, 5, false}, {1, 24, false}, {3, 68, false}, {9, 200, false}, {20, 200, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        Host host;
        CKtComboBox* combo = AddCombo(host, c.entries);
        Open(combo);
        ASSERT_TRUE(PopupVisible(combo));
        const RECT r = PopupRect(combo);
        EXPECT_EQ(r.bottom - r.top, c.height);
        EXPECT_EQ(r.right - r.left, kFieldW) << "short entries: as wide as the field";
        EXPECT_EQ(r.left, 100 + kFieldX);
        // The field ends at screen y 100 + 20 + 22 = 142, and the popup starts one pixel further
        // down, at 143.
        EXPECT_EQ(r.top, 100 + kFieldY + kFieldH + 1) << "below the field";
        ASSERT_TRUE(List(combo));
        // HasVScroll returns a BOOL, which is an int; comparing it with FALSE first makes it a
        // bool that can be matched with the table.
        EXPECT_EQ(List(combo)->HasVScroll() != FALSE, c.bar);
        RECT list;
        List(combo)->GetRect(&list);
        EXPECT_EQ(list.bottom - list.top, c.height) << "the list fills the popup";
    }
}

TEST_F(CombosComboBox, ALongEntryWidensThePopup) {
    Host host;
    CKtComboBox* combo = AddCombo(host, 2);
    const wchar_t* longText = L"A very long entry that cannot fit into the field";
    combo->AddString(longText);
    // The text measured independently: "Arial" 14 px.
    Gdiplus::Bitmap scratch(1, 1, Gdiplus::PixelFormat32bppARGB);
    // Measuring needs a Graphics object but draws nothing, so a bitmap of one pixel is enough.
    Gdiplus::Graphics g(&scratch);
    Gdiplus::Font font(L"Arial", 14.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    Gdiplus::RectF box;
    g.MeasureString(longText, -1, &font, Gdiplus::PointF(0, 0), &format, &box);
    Open(combo);
    const RECT r = PopupRect(combo);
    EXPECT_GT(r.right - r.left, kFieldW);
    // The popup is expected to be the text width plus 20 pixels. The cast cuts off the fraction of
    // the measured width, hence the tolerance of one pixel.
    EXPECT_NEAR(r.right - r.left, static_cast<int>(box.Width) + 17 + 3, 1);
}

TEST_F(CombosComboBox, NearTheBottomThePopupOpensAboveTheField) {
    // A 40-pixel task bar at the bottom of the 1080-pixel screen.
    combotest::Backend().SetWorkArea(RECT{0, 0, 1920, 1040});
    struct Case {
        int fieldScreenTop;
        bool above;
    };
    // 3 entries: 68 pixels. Below fits while field bottom + 1 + 68 <= 1040.
    const Case cases[] = {{900, false}, {949, false}, {950, true}, {1010, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fieldScreenTop);
        // The field sits 10 pixels down in the client area, so the window is placed 10 pixels
        // higher to bring the field to the wanted screen position.
        Host host(300, 60, 100, c.fieldScreenTop - 10);
        auto* combo = new CKtComboBox();
        host.Add<CKtComboBox>(kComboId, CTRLKIND_COMBOBOX, 10, 10, kFieldW, kFieldH, combo);
        for (int i = 0; i < 3; ++i) combo->AddString(L"x");
        Open(combo);
        const RECT r = PopupRect(combo);
        EXPECT_EQ(r.bottom - r.top, 68);
        if (c.above)
            EXPECT_EQ(r.top, c.fieldScreenTop - 68 - 1);
        else
            EXPECT_EQ(r.top, c.fieldScreenTop + kFieldH + 1);
    }
}

// Each case starts with a new combo box, sends its arrow keys, checks the highlight and then
// presses Enter. Five times Down on three entries goes 0, 1, 2, 2, 2: the highlight stops at the
// end and does not wrap round.
TEST_F(CombosComboBox, UpAndDownMoveTheHighlightAndEnterChooses) {
    struct Case {
        std::vector<UINT> keys;
        int highlight;
    };
    const Case cases[] = {
        {{}, -1},
        {{VK_UP}, -1},  // nothing highlighted: Up does nothing
        {{VK_DOWN}, 0},  // Down highlights the first entry
        {{VK_DOWN, VK_DOWN, VK_UP}, 0},
        {{VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN}, 2},  // stops on the last
        {{VK_DOWN, VK_UP, VK_UP}, 0},  // stops on the first
    };
    for (const Case& c : cases) {
        Host host;
        CKtComboBox* combo = AddCombo(host, 3);
        Open(combo);
        ASSERT_EQ(GetActiveWindow(), combo->GetDropWnd()->GetSafeHwnd()) << "the popup takes the keys";
        for (UINT vk : c.keys) Host::Key(vk);
        EXPECT_EQ(List(combo)->GetSelIndex(), c.highlight);
        EXPECT_TRUE(PopupVisible(combo)) << "arrows only move the highlight";
        // Drops the messages collected so far, so that those counted below can only come from
        // Enter.
        host.Take();

        Host::Key(VK_RETURN);
        // The popup fades out on the test clock and stays visible until the fade ends, so time
        // must pass before its visibility is checked.
        Host::Wait(400);
        const std::vector<Received> got = Host::Only(host.Take(), UM_COMBOSELCHANGE);
        if (c.highlight < 0) {
            EXPECT_TRUE(PopupVisible(combo)) << "Enter without a highlight chooses nothing";
            EXPECT_TRUE(got.empty());
            continue;
        }
        EXPECT_FALSE(PopupVisible(combo)) << "the popup faded out";
        ASSERT_EQ(got.size(), 1u);
        // The notification carries the combo box pointer in wParam and the index of the chosen
        // entry in lParam.
        EXPECT_EQ(got[0].wParam, reinterpret_cast<WPARAM>(combo));
        EXPECT_EQ(got[0].lParam, c.highlight);
        EXPECT_EQ(Text(combo), CString((L"Item " + std::to_wstring(c.highlight)).c_str()));
        EXPECT_EQ(combo->GetCurSel(), c.highlight);
    }
}

// Entry 8 ends at 1 + 9 * 22 = 199, inside the 200 pixels, so nine times Down scrolls nothing.
// Entry 9 ends at 221, and scrolling by 22 brings its end back to 199.
TEST_F(CombosComboBox, ArrowKeysScrollTheHighlightIntoView) {
    Host host;
    CKtComboBox* combo = AddCombo(host, 20);
    Open(combo);
    CKtComboBoxList* list = List(combo);
    ASSERT_TRUE(list->HasVScroll());
    // 200 pixels show entries 0..8 whole (rows from y = 1, 22 high).
    for (int i = 0; i < 9; ++i) Host::Key(VK_DOWN);
    EXPECT_EQ(list->GetSelIndex(), 8);
    EXPECT_EQ(list->GetVScrollInfo().nPos, 0);
    Host::Key(VK_DOWN);
    EXPECT_EQ(list->GetSelIndex(), 9);
    EXPECT_EQ(list->GetVScrollInfo().nPos, 22) << "one entry further";
    // Ten of these thirty keys reach entry 19; the other twenty must change neither the highlight
    // nor the scroll position.
    for (int i = 0; i < 30; ++i) Host::Key(VK_DOWN);
    EXPECT_EQ(list->GetSelIndex(), 19);
    EXPECT_EQ(list->GetVScrollInfo().nPos, list->GetVScrollInfo().nMax) << "the last entry at the bottom";
    for (int i = 0; i < 19; ++i) Host::Key(VK_UP);
    EXPECT_EQ(list->GetSelIndex(), 0);
    EXPECT_EQ(list->GetVScrollInfo().nPos, 0);

    // The wheel scrolls the open list 10 pixels a notch.
    const RECT popup = PopupRect(combo);
    // The pointer is put over the popup first, so that the wheel turn lands on the list. A turn of
    // -120 is one notch downwards.
    combotest::Backend().MovePointer(popup.left + 20, popup.top + 50);
    Host::Pump();
    combotest::Backend().Wheel(-120);
    Host::Pump();
    EXPECT_EQ(list->GetVScrollInfo().nPos, 10);
}

// GetCurSel goes by the text and not by a stored index. Choosing entry 1 sets the text to "B",
// which entry 3 has too, so the result is 3 while the highlight stays on 1.
TEST_F(CombosComboBox, GetCurSelFindsTheLastEntryWithTheText) {
    struct Case {
        int set;
        int cur;
        const wchar_t* text;
    };
    // Entries: A, B, C, B.
    const Case cases[] = {
        {0, 0, L"A"}, {1, 3, L"B"}, {2, 2, L"C"}, {3, 3, L"B"}, {7, -1, L""}, {-1, -1, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        Host host;
        CKtComboBox* combo = AddCombo(host, 0);
        for (const wchar_t* t : {L"A", L"B", L"C", L"B"}) combo->AddString(t);
        // Gives every case the same known start, highlight on 2, so the out-of-range cases 7 and
        // -1 can show that the highlight did not move.
        combo->SetCurSel(2, FALSE);
        combo->SetCurSel(c.set, FALSE);
        EXPECT_EQ(combo->GetCurSel(), c.cur);
        EXPECT_EQ(Text(combo), CString(c.text));
        // Out of range: the text empties, the highlight stays where it was.
        EXPECT_EQ(List(combo)->GetSelIndex(), c.set >= 0 && c.set < 4 ? c.set : 2);
    }
    Host host;
    auto* none = host.Add<CKtComboBox>(1, CTRLKIND_COMBOBOX, 0, 0, 100, 22);
    EXPECT_EQ(none->GetCount(), 0);
    EXPECT_EQ(none->GetCurSel(), -1) << "no entries ever added";
    // Starts with some text, so that an empty string afterwards proves that GetLBText cleared it
    // for an index that does not exist.
    CString text(L"x");
    none->GetLBText(0, text);
    EXPECT_TRUE(text.IsEmpty());
}

// Twenty entries need a scroll bar, so its absence after the reset shows that the list was laid
// out again. The emptied combo box can still be opened, at the 5 pixels of an empty list.
TEST_F(CombosComboBox, ResetContentEmptiesListAndText) {
    Host host;
    CKtComboBox* combo = AddCombo(host, 20);
    combo->SetCurSel(5, FALSE);
    combo->ResetContent();
    EXPECT_EQ(combo->GetCount(), 0);
    EXPECT_TRUE(Text(combo).IsEmpty());
    EXPECT_FALSE(List(combo)->HasVScroll());
    Open(combo);
    EXPECT_EQ(PopupRect(combo).bottom - PopupRect(combo).top, 5);
}

TEST_F(CombosComboBox, MouseOpensHighlightsAndChooses) {
    Host host;
    CKtComboBox* combo = AddCombo(host, 5);
    host.Click(kFieldX + 30, kFieldY + 10);
    Host::Wait(400);
    ASSERT_TRUE(PopupVisible(combo)) << "a non-editable field is all button";
    EXPECT_EQ(combo->GetDropWnd()->GetAlpha(), 255) << "faded in";
    std::vector<Received> got = host.Take();
    ASSERT_EQ(Host::Only(got, WM_COMMAND).size(), 1u) << "the click on the field";
    EXPECT_EQ(LOWORD(Host::Only(got, WM_COMMAND)[0].wParam), kComboId);

    // Entry 2 of the popup: rows start 1 pixel down, 22 high.
    const RECT popup = PopupRect(combo);
    // The point is 1 + 44 + 10 = 55 pixels down the popup. Entry 2 covers pixels 45 to 66, so this
    // is near its middle.
    combotest::Backend().MovePointer(popup.left + 30, popup.top + 1 + 2 * 22 + 10);
    // The move has to be handled before the highlight is read; nothing has been clicked yet at
    // this point.
    Host::Pump();
    EXPECT_EQ(List(combo)->GetSelIndex(), 2) << "the highlight follows the mouse";
    Host::ClickScreen(popup.left + 30, popup.top + 1 + 2 * 22 + 10);
    Host::Wait(400);
    EXPECT_FALSE(PopupVisible(combo));
    got = Host::Only(host.Take(), UM_COMBOSELCHANGE);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].lParam, 2);
    EXPECT_EQ(Text(combo), CString(L"Item 2"));
}

TEST_F(CombosComboBox, AClickElsewhereOrOnTheFieldClosesThePopup) {
    Host host;
    CKtComboBox* combo = AddCombo(host, 5);
    host.Click(kFieldX + 30, kFieldY + 10);
    Host::Wait(400);
    ASSERT_TRUE(PopupVisible(combo));
    // The point (300, 250) is inside the 400 x 300 owner but well away from the field, which ends
    // at (140, 42).
    host.Click(300, 250);  // elsewhere in the owner: the popup is deactivated
    Host::Wait(400);
    EXPECT_FALSE(PopupVisible(combo));

    host.Click(kFieldX + 30, kFieldY + 10);
    Host::Wait(400);
    ASSERT_TRUE(PopupVisible(combo));
    host.Click(kFieldX + 30, kFieldY + 10);  // the field of the open combo box
    Host::Wait(400);
    EXPECT_FALSE(PopupVisible(combo)) << "fading out when the click arrives, so it is not opened again";
    // The messages have not been taken before in this test, so this covers both ways of closing
    // the list.
    EXPECT_TRUE(Host::Only(host.Take(), UM_COMBOSELCHANGE).empty()) << "nothing chosen";
}

// The last 20 pixels of the field are the button and the rest is text. The clicks at 10 and at 120
// - 5 = 115 pixels from the left edge therefore hit different parts: the first starts editing, the
// second opens the list.
TEST_F(CombosComboBox, EditableComboTypesInTheTextAndOpensOnlyFromTheButton) {
    Host host;
    CKtComboBox* combo = AddCombo(host, 3, TRUE);
    host.Click(kFieldX + 10, kFieldY + 10);  // the text part
    Host::Wait(100);
    EXPECT_FALSE(PopupVisible(combo));
    HWND edit = combo->GetEditWnd();
    ASSERT_TRUE(edit) << "typing is done in the hosted edit window";
    EXPECT_EQ(GetFocus(), edit);
    RECT er;
    GetWindowRect(edit, &er);
    EXPECT_EQ(er.right - er.left, kFieldW - 20 - 2) << "the window leaves the button part free";
    Host::TypeText(L"abc");
    EXPECT_EQ(Text(combo), CString(L"abc"));
    // The typed text equals none of the entries, so there is no current selection.
    EXPECT_EQ(combo->GetCurSel(), -1);

    host.Click(kFieldX + kFieldW - 5, kFieldY + 10);  // the button part
    Host::Wait(400);
    EXPECT_TRUE(PopupVisible(combo));
    EXPECT_FALSE(combo->GetEditWnd()) << "no caret while the list is open";
    EXPECT_EQ(Text(combo), CString(L"abc")) << "the typed text is kept";
    // Typing "abc" highlighted no entry, so the first Down goes to entry 0, and Enter replaces the
    // typed text with it.
    Host::Key(VK_DOWN);
    Host::Key(VK_RETURN);
    Host::Wait(400);
    EXPECT_EQ(Text(combo), CString(L"Item 0"));

    host.Click(kFieldX + 10, kFieldY + 10);
    Host::Pump();
    ASSERT_TRUE(combo->GetEditWnd()) << "the text part edits again after a choice";
}

TEST_F(CombosComboBox, ClosedComboTakesNoKeysAndLosingTheFocusClosesIt) {
    Host host;
    CKtComboBox* combo = AddCombo(host, 3);
    auto* other = host.Add<CKtComboBox>(40, CTRLKIND_COMBOBOX, 200, 20, 100, 22);
    MSG down{};
    down.message = WM_KEYDOWN;
    down.wParam = VK_DOWN;
    // While the list is closed, FALSE tells the caller that the key was not used.
    EXPECT_FALSE(combo->OnKeyMessage(&down));
    Open(combo);
    // The combo box must hold the manager's focus first, because the list is closed when the focus
    // is taken away from it.
    host.manager().SetFocusControl(combo, CTRLKIND_COMBOBOX);
    host.manager().SetFocusControl(other, CTRLKIND_COMBOBOX);
    Host::Wait(400);
    EXPECT_FALSE(PopupVisible(combo)) << "the manager closes the list of the combo box it takes the focus from";
}

// The height in the skin covers the field and the open list together: 122 - 22 leaves 100 for the
// list. Twenty entries would need 442 pixels, so the popup must stop at 100.
TEST_F(CombosComboBox, SkinElementMakesAComboBoxWithItsDropHeight) {
    Host host;
    host.manager().LoadSkinText(host.hwnd(),
                                "<skin><combobox x=\"10\" y=\"30\" width=\"150\" height=\"122\" id=\"7\" "
                                "edited=\"1\" number=\"1\"><text>12</text></combobox></skin>");
    // The dynamic_cast gives null if the skin made some other kind of control under this id, and
    // the next line then ends the test.
    auto* combo = dynamic_cast<CKtComboBox*>(host.manager().FindControl(7, CTRLKIND_COMBOBOX));
    ASSERT_TRUE(combo);
    RECT r;
    combo->GetRect(&r);
    EXPECT_EQ(r.bottom - r.top, 22) << "a combo box field is always 22 high";
    EXPECT_EQ(r.right - r.left, 150);
    EXPECT_EQ(combo->GetMaxDropHeight(), 100);
    EXPECT_TRUE(combo->IsEditable());
    EXPECT_TRUE(combo->GetNumberOnly());
    EXPECT_TRUE(combo->GetEditCtrl()) << "the skin creates the hosted edit object";
    for (int i = 0; i < 20; ++i) combo->AddString(L"entry");
    Open(combo);
    EXPECT_EQ(PopupRect(combo).bottom - PopupRect(combo).top, 100);
}

}  // namespace
