// The skinned dialog base: fades against the test clock, the caption band
// that drags the window, the fixed buttons and their results, the layout
// after a resize, notifications passed on, and the caption bar and frame
// read back from the screen.

#include "DialogTestSupport.h"

#include <algorithm>
#include <cmath>

using dlgtest::ControlRect;
using dlgtest::CRecordingDlg;
using dlgtest::Script;
using V = std::vector<int>;

namespace {

class DialogsBase : public dlgtest::DialogTest {
protected:
    // A modeless skinned dialog at (200, 150), shown; the test drives it.
    void Open(CRecordingDlg& dlg) {
        ASSERT_TRUE(dlg.Create(IDD_KTDIALOG));
        dlg.MoveWindow(200, 150, 374, 188);
        dlg.ShowWindow(SW_SHOW);
        Pump();
    }
};

uint32_t Rgb(COLORREF c) { return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tol) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tol)
            return ::testing::AssertionFailure() << std::hex << "got 0x" << actual << ", expected 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

// The caption gradient runs from y = 0 to y = 32.
uint32_t CaptionAt(int y) {
    const COLORREF a = AdjustColor(clrDlgBK, -30), b = AdjustColor(clrDlgBK, 5);
    auto mix = [y](int from, int to) { return static_cast<uint32_t>(std::lround(from + (to - from) * y / 32.0)); };
    return 0xFF000000u | (mix(GetRValue(a), GetRValue(b)) << 16) | (mix(GetGValue(a), GetGValue(b)) << 8) |
           mix(GetBValue(a), GetBValue(b));
}

TEST_F(DialogsBase, FadesInEvery50Milliseconds) {
    CRecordingDlg dlg;
    Open(dlg);
    EXPECT_EQ(LayeredAlpha(dlg), 0) << "invisible while it is built";
    V seen;
    for (int i = 0; i < 7; ++i) {
        Wait(50);
        seen.push_back(LayeredAlpha(dlg));
    }
    EXPECT_EQ(seen, (V{50, 100, 150, 200, 250, 255, 255}));
    EXPECT_EQ(dlg.GetAlpha(), 255);
    EXPECT_EQ(SurfaceOpacity(dlg), 255) << "the opacity reaches the window system";
    dlg.DestroyWindow();
}

TEST_F(DialogsBase, ClosingFadesOutFromTheReachedAlpha) {
    struct Case {
        int fadeSteps;  // fade-in ticks before closing
        UINT command;
        int result;
        DWORD fadeOutMs;  // 50 ms per step of 50 down to 0
    };
    const Case cases[] = {
        {0, IDCANCEL, IDCANCEL, 0},
        {2, IDOK, IDOK, 100},
        {3, IDCANCEL, IDCANCEL, 150},
        {6, IDOK, IDOK, 300},  // from 255: 205, 155, 105, 55, 5, 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fadeSteps);
        CRecordingDlg dlg;
        Open(dlg);
        for (int i = 0; i < c.fadeSteps; ++i) Wait(50);
        const DWORD before = ::GetTickCount();
        dlg.SendMessage(WM_COMMAND, c.command, 0);
        EXPECT_EQ(::GetTickCount() - before, c.fadeOutMs);
        EXPECT_EQ(dlg.GetResult(), c.result);
        EXPECT_EQ(LayeredAlpha(dlg), 0);
        EXPECT_FALSE(dlg.IsWindowVisible()) << "ended";
        Wait(200);
        EXPECT_EQ(LayeredAlpha(dlg), 0) << "the fade-in does not come back after the fade-out";
        dlg.DestroyWindow();
    }
}

TEST_F(DialogsBase, CaptionBandDragsTheWindowLeftOfTheCloseButton) {
    struct Case {
        int x;  // from the left edge, or from the right edge when negative
        int y;
        bool drags;
    };
    const Case cases[] = {
        {-26, 10, true},
        {-25, 10, false},  // the close button's strip
        {-12, 10, false},  // on the close button
        {100, 29, true},
        {100, 30, false},  // below the caption bar
        {0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        CRecordingDlg dlg;
        Open(dlg);
        Wait(300);
        RECT before;
        dlg.GetWindowRect(&before);
        const POINT p = Screen(dlg, c.x < 0 ? 374 + c.x : c.x, c.y);
        mem->MovePointer(p.x, p.y);
        Pump();
        // Runs inside the move loop when one starts, else on the next Wait.
        Script drag({[&] {
            mem->MovePointer(p.x + 40, p.y + 30);
            mem->MovePointer(p.x + 60, p.y + 45);
            mem->Release();
            return true;
        }});
        mem->Press();
        Pump();
        Wait(50);
        ASSERT_TRUE(drag.done());
        RECT after;
        dlg.GetWindowRect(&after);
        EXPECT_EQ(after.left - before.left, c.drags ? 60 : 0);
        EXPECT_EQ(after.top - before.top, c.drags ? 45 : 0);
        EXPECT_EQ(::GetCapture(), nullptr);
        EXPECT_TRUE(dlg.IsWindowVisible()) << "a click there does not close the dialog";
        dlg.DestroyWindow();
    }
}

TEST_F(DialogsBase, FixedButtonsEndTheModalDialogWithTheirResult) {
    struct Case {
        const char* what;
        int x, y;  // client point to click (negative: from the right / bottom)
        UINT key;  // or a key
        int result;
    };
    const Case cases[] = {
        {"close button", -12, 11, 0, IDCANCEL},
        {"OK", -42, -20, 0, IDOK},
        {"Cancel", -117, -20, 0, IDCANCEL},
        {"Esc", 0, 0, VK_ESCAPE, IDCANCEL},
        {"Enter", 0, 0, VK_RETURN, IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRecordingDlg dlg;
        Script script({[&] {
                           if (!dlg.m_hWnd || !dlg.IsWindowVisible()) return false;
                           if (c.key) {
                               mem->Type(c.key, c.key == VK_RETURN ? L"\r" : L"\x1b");
                           } else {
                               CRect r;
                               dlg.GetClientRect(&r);
                               ClickClient(dlg, c.x < 0 ? r.right + c.x : c.x, c.y < 0 ? r.bottom + c.y : c.y);
                           }
                           return true;
                       }});
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(dlg.GetResult(), c.result);
        EXPECT_EQ(dlg.GetUIManager(), nullptr) << "the manager goes with the window";
    }
}

TEST_F(DialogsBase, LayoutFollowsTheSize) {
    CRecordingDlg dlg;
    Open(dlg);
    CKtUIManager* ui = dlg.GetUIManager();
    ASSERT_NE(ui, nullptr);
    for (SIZE s : {SIZE{374, 188}, SIZE{520, 330}, SIZE{260, 120}}) {
        SCOPED_TRACE(::testing::Message() << s.cx << "x" << s.cy);
        dlg.MoveWindow(200, 150, s.cx, s.cy);
        Pump();
        const RECT close = ControlRect(ui, CKtDialogBase::IDC_KTCLOSE, CTRLKIND_BUTTON);
        const RECT ok = ControlRect(ui, IDOK, CTRLKIND_TEXTBUTTON);
        const RECT cancel = ControlRect(ui, IDCANCEL, CTRLKIND_TEXTBUTTON);
        EXPECT_EQ(close.left, s.cx - 20);
        EXPECT_EQ(close.top, 3);
        EXPECT_EQ(close.right - close.left, 16);
        EXPECT_EQ(close.bottom - close.top, 16);
        EXPECT_EQ(ok.left, s.cx - 75);
        EXPECT_EQ(ok.top, s.cy - 30);
        EXPECT_EQ(ok.right - ok.left, 65);
        EXPECT_EQ(ok.bottom - ok.top, 20);
        EXPECT_EQ(cancel.left, s.cx - 150);
        EXPECT_EQ(cancel.top, s.cy - 30);
    }
    dlg.DestroyWindow();
}

TEST_F(DialogsBase, CaptionBarAndFrameOnScreen) {
    clrDlgBK = RGB(100, 120, 140);
    clrDlgEdge = RGB(20, 200, 60);
    clrText = RGB(240, 220, 0);
    CRecordingDlg dlg;
    Open(dlg);
    dlg.SetWindowText(L"Probe title");
    Wait(300);  // fully opaque
    dlg.RedrawWindow();
    Pump();

    // Gradient ends of the caption bar (row 0 is the frame), the window
    // colour below it.
    EXPECT_TRUE(Near(Pixel(dlg, 200, 1), CaptionAt(1), 2));
    EXPECT_TRUE(Near(Pixel(dlg, 200, 29), CaptionAt(29), 2));
    EXPECT_TRUE(Near(Pixel(dlg, 200, 15), CaptionAt(15), 2));
    EXPECT_EQ(Pixel(dlg, 200, 31), Rgb(clrDlgBK));
    EXPECT_EQ(Pixel(dlg, 187, 100), Rgb(clrDlgBK));

    // The one-pixel frame on all four edges.
    for (POINT p : {POINT{0, 100}, POINT{373, 100}, POINT{187, 0}, POINT{187, 187}, POINT{0, 0}, POINT{373, 187}})
        EXPECT_EQ(Pixel(dlg, p.x, p.y), Rgb(clrDlgEdge)) << p.x << "," << p.y;
    EXPECT_NE(Pixel(dlg, 1, 100), Rgb(clrDlgEdge));

    // The title in the caption, in the text colour's gradient (yellow here).
    int inked = 0;
    for (int y = 2; y < 29; ++y)
        for (int x = 5; x < 120; ++x) {
            const uint32_t p = Pixel(dlg, x, y);
            if (((p >> 16) & 0xFF) > 190 && (p & 0xFF) < 90) ++inked;
        }
    EXPECT_GT(inked, 40) << "title pixels";
    dlg.DestroyWindow();
}

TEST_F(DialogsBase, NotificationsReachTheDialog) {
    CRecordingDlg dlg;
    Open(dlg);
    // A choice in a control's menu arrives as the item's command.
    dlg.SendMessage(UM_MENUCOMMAND, 0, 101);
    EXPECT_EQ(dlg.commands, V{101});
    EXPECT_EQ(dlg.SendMessage(UM_COMBOSELCHANGE, 0, 3), 0);

    // Owner-drawn menu items are measured by the skinned menu; others are not touched.
    MEASUREITEMSTRUCT menuItem;
    menuItem.CtlType = ODT_MENU;
    menuItem.itemID = 5;
    dlg.SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&menuItem));
    EXPECT_EQ(menuItem.itemHeight, 25u);
    EXPECT_EQ(menuItem.itemWidth, 35u) << "no text: the margins alone";
    MEASUREITEMSTRUCT separator;
    separator.CtlType = ODT_MENU;
    dlg.SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&separator));
    EXPECT_EQ(separator.itemHeight, 5u);
    MEASUREITEMSTRUCT other;
    other.CtlType = 4;
    other.itemID = 5;
    dlg.SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&other));
    EXPECT_EQ(other.itemHeight, 0u);
    dlg.DestroyWindow();
}

}  // namespace
