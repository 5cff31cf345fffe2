// The control tooltip window: size, placement at the screen edges, fade-in
// and auto-hide against the test clock, hiding on leave, click and disable.

#include "SkinTestHost.h"

#include "KtTextButton.h"
#include "KtToolTipWnd.h"

#include <gtest/gtest.h>

using skintest::SkinHost;

namespace {

// The backend is shared between tests, so a work area shrunk by one of them must not reach the
// next. The destructor restores it even when an ASSERT leaves the test early. Declared before the
// host, the object is destroyed after it.
struct ScreenSetup {
    ScreenSetup() {
        SkinHost::backend().SetScreenSize(1920, 1080);
        SkinHost::backend().SetWorkArea(RECT{0, 0, 1920, 1080});
    }
    ~ScreenSetup() { SkinHost::backend().SetWorkArea(RECT{0, 0, 1920, 1080}); }
};

}  // namespace

TEST(SkinuiToolTipLayout, SizeFollowsTheLines) {
    SIZE one = CKtToolTipWnd::MeasureTip(L"Record the screen");
    SIZE two = CKtToolTipWnd::MeasureTip(L"Record\r\nthe screen");
    SIZE wide = CKtToolTipWnd::MeasureTip(L"the screen");
    // Text size depends on the font, so the limits are loose and the other checks compare the
    // measurements with each other.
    EXPECT_GT(one.cx, 60);
    EXPECT_GT(one.cy, 10);
    EXPECT_LT(one.cy, 30);
    EXPECT_GT(two.cy, one.cy + 10) << "sized for both lines";
    EXPECT_EQ(two.cx, wide.cx) << "as wide as the longer line";
    EXPECT_LT(two.cx, one.cx);
}

// The first case places the tip at x 100 + 10 = 110 and y 100 + 40 + 10 = 150. In the last one y
// 1046 + 24 = 1070 passes the work area's end at 1040, so the tip moves above the control: its top
// is at 1020 on screen, and 1020 - 10 - 24 = 986.
TEST(SkinuiToolTipLayout, PlacementKeepsItOnScreen) {
    ScreenSetup screen;
    SkinHost host(400, 300, 100, 100);
    const SIZE tip{80, 24};
    struct Case {
        RECT control;  // client coordinates of the host at (100, 100)
        int taskbar;
        POINT expected;  // screen coordinates
    };
    const Case cases[] = {
        {{10, 20, 60, 40}, 0, {110, 150}},            // below, 10 pixels down
        {{-150, 20, -100, 40}, 0, {0, 150}},          // off the left edge
        {{1750, 20, 1800, 40}, 0, {1920 - 80 - 2, 150}},  // right edge: 2 pixels free
        {{1737, 20, 1800, 40}, 0, {1837, 150}},       // exactly fits: left alone
        {{10, 930, 60, 950}, 0, {110, 1030 - 10 - 24}},  // bottom: 10 pixels above the control
        {{10, 920, 60, 936}, 0, {110, 1046}},         // 1046 + 24 = 1070: still fits
        {{10, 920, 60, 936}, 40, {110, 1046 - 16 - 24 - 20}},  // but not above a task bar
    };
    for (const Case& c : cases) {
        // The task bar is simulated by taking its height off the bottom of the work area, while
        // the screen size stays the same.
        SkinHost::backend().SetWorkArea(RECT{0, 0, 1920, 1080 - c.taskbar});
        POINT p = CKtToolTipWnd::PlaceTip(host.hwnd(), c.control, tip);
        EXPECT_EQ(p.x, c.expected.x) << c.control.left << "," << c.control.top << " taskbar " << c.taskbar;
        EXPECT_EQ(p.y, c.expected.y) << c.control.left << "," << c.control.top << " taskbar " << c.taskbar;
    }
}

TEST(SkinuiToolTipTimers, FadesInAndHidesAfterThreeSeconds) {
    ScreenSetup screen;
    SkinHost host(400, 300, 100, 100);
    auto* b = host.Add<CKtTextButton>(1, CTRLKIND_TEXTBUTTON, 20, 30, 60, 20, L"Go");
    b->SetTooltip(L"Start recording");
    host.PaintNow();
    host.MoveTo(30, 35);
    CKtToolTipWnd* tip = b->GetToolTipWnd();
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(IsWindowVisible(tip->GetSafeHwnd()));
    EXPECT_EQ(tip->GetText(), CString(L"Start recording"));
    RECT r;
    GetWindowRect(tip->GetSafeHwnd(), &r);
    // Screen coordinates: the host's left edge at 100 plus the button's 20.
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.top, 100 + 50 + 10) << "10 pixels below the control";
    const SIZE size = CKtToolTipWnd::MeasureTip(L"Start recording");
    EXPECT_EQ(r.right - r.left, size.cx);
    EXPECT_EQ(r.bottom - r.top, size.cy);
    EXPECT_NE(GetActiveWindow(), tip->GetSafeHwnd()) << "never activated";
    EXPECT_TRUE(GetWindowLongW(tip->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_EQ(tip->GetAlpha(), 0);

    // The alpha grows by 50 every 100 ms. The sixth step would reach 300 and is capped at 255, so
    // the loop uses up 600 ms of the test clock.
    for (int expected : {50, 100, 150, 200, 250, 255}) {
        host.Wait(100);
        EXPECT_EQ(tip->GetAlpha(), expected);
    }
    // Fully shown: the frame is clrDlgEdge, the inside clrDlgBK at 220 over
    // the host window (clrDlgBK too).
    EXPECT_EQ(SkinHost::backend().Pixel(r.left, r.top), 0xFFA0A0A0u);
    // Two pixels in from the corner is past the frame. The tip's fill and the window under it
    // share a colour, so blending leaves it at about 60.
    EXPECT_NEAR(static_cast<int>(SkinHost::backend().Pixel(r.left + 2, r.top + 2) & 0xFF), 60, 1);

    // The three seconds run from the moment the tip appears, not from the end of the fade. After
    // the 600 ms above, this wait stops at 2999 ms and the next one reaches 3000.
    host.Wait(3000 - 600 - 1);
    EXPECT_TRUE(IsWindowVisible(tip->GetSafeHwnd()));
    host.Wait(1);
    EXPECT_FALSE(IsWindowVisible(tip->GetSafeHwnd())) << "hidden after 3 seconds";

    // Still inside the button, which covers x 20 to 80 and y 30 to 50, so this move does not count
    // as a new entry.
    host.MoveTo(40, 38);
    EXPECT_FALSE(IsWindowVisible(tip->GetSafeHwnd())) << "not again while the mouse stays";
    host.MoveTo(300, 250);
    host.MoveTo(40, 38);
    EXPECT_TRUE(IsWindowVisible(tip->GetSafeHwnd())) << "again after leaving and re-entering";
    EXPECT_EQ(tip->GetAlpha(), 0) << "fading in from the start";
}

TEST(SkinuiToolTipTimers, HiddenByLeaveClickAndDisable) {
    ScreenSetup screen;
    SkinHost host(400, 300, 100, 100);
    auto* b = host.Add<CKtTextButton>(1, CTRLKIND_TEXTBUTTON, 20, 30, 60, 20, L"Go");
    auto* silent = host.Add<CKtTextButton>(2, CTRLKIND_TEXTBUTTON, 20, 100, 60, 20, L"No tip");
    b->SetTooltip(L"tip");
    // The window pointer is tested first because it stays null until a tip is needed, and it is
    // fetched anew on each call.
    auto visible = [&] { return b->GetToolTipWnd() && IsWindowVisible(b->GetToolTipWnd()->GetSafeHwnd()); };

    host.MoveTo(30, 35);
    ASSERT_TRUE(visible());
    host.MoveTo(300, 250);
    EXPECT_FALSE(visible()) << "the mouse left";

    host.MoveTo(30, 35);
    ASSERT_TRUE(visible());
    host.Press();
    host.Release();
    EXPECT_FALSE(visible()) << "clicked";
    // The click that hides the tip still reaches the button, which posts its command exactly once.
    EXPECT_EQ(host.Commands(), std::vector<int>{1});

    // The tip appears only when the mouse enters, so each stage first moves off the button and
    // then back on.
    host.MoveTo(300, 250);
    host.MoveTo(30, 35);
    ASSERT_TRUE(visible());
    b->Enable(FALSE, TRUE);
    EXPECT_FALSE(visible()) << "disabled";

    b->Enable(TRUE, TRUE);
    host.MoveTo(300, 250);
    host.MoveTo(30, 35);
    ASSERT_TRUE(visible());
    b->Show(FALSE, TRUE);
    EXPECT_FALSE(visible()) << "hidden";

    host.MoveTo(30, 105);
    // Leaves time after entering the second button, so a tip window created with a delay would be
    // noticed too.
    host.Wait(200);
    EXPECT_EQ(silent->GetToolTipWnd(), nullptr) << "an empty tooltip text never creates a window";
}

TEST(SkinuiToolTipTimers, DestroyedWithItsControl) {
    ScreenSetup screen;
    // The handle is kept outside the block because the button pointer must not be used once the
    // host is gone. IsWindow can still be asked about a handle whose window was destroyed.
    HWND tipWindow = nullptr;
    {
        SkinHost host;
        auto* b = host.Add<CKtTextButton>(1, CTRLKIND_TEXTBUTTON, 20, 30, 60, 20, L"Go");
        b->SetTooltip(L"tip");
        host.MoveTo(30, 35);
        ASSERT_NE(b->GetToolTipWnd(), nullptr);
        tipWindow = b->GetToolTipWnd()->GetSafeHwnd();
        ASSERT_TRUE(IsWindow(tipWindow));
    }
    EXPECT_FALSE(IsWindow(tipWindow));
}
