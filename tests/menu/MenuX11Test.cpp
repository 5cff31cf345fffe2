// The skinned popup menu on the X11 backend under a private Xvfb: real
// (XTest) pointer input reaches the tracking loop through the pointer grab,
// and the framed menu window shows on the X screen.
#include <gtest/gtest.h>

#include "ColorScheme.h"
#include "KtMenuEx.h"
#include "Watchdog.h"
#include "Windows.h"
#include "XvfbServer.h"
#include "mfc/CWnd.h"

// Last: Xlib's macros (None, Status, ...) would clash with the headers above.
#include "x11/X11Includes.h"
#include "XProbe.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

LRESULT OwnerProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_MEASUREITEM) {
        KtMenuMeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(l));
        return TRUE;
    }
    if (msg == WM_DRAWITEM) {
        KtMenuDrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(l));
        return TRUE;
    }
    return DefWindowProcW(h, msg, w, l);
}

// The probe acts from its own thread while the UI thread tracks the menu.
using Probe = testsupport::XProbe;
using testsupport::PollUntil;

bool Grey(uint32_t p, int v, int tol = 3) {
    for (int s = 0; s < 24; s += 8)
        if (std::abs(static_cast<int>((p >> s) & 0xFF) - v) > tol) return false;
    return true;
}

class MenuX11 : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_xvfb = new testsupport::XvfbServer(); }
    static void TearDownTestSuite() {
        delete s_xvfb;
        s_xvfb = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_xvfb->ok());
        ResetColorScheme();
        static bool registered = false;
        if (!registered) {
            WNDCLASSW wc;
            wc.lpfnWndProc = OwnerProc;
            wc.lpszClassName = L"MenuX11Owner";
            registered = RegisterClassW(&wc) != 0;
        }
        owner = CreateWindowExW(0, L"MenuX11Owner", L"menu owner", WS_POPUP | WS_VISIBLE, 100, 100, 500, 400, nullptr,
                                nullptr, nullptr, nullptr);
        ASSERT_TRUE(owner);
        ktwin::PumpPendingMessages();
        menu = std::make_unique<CKtMenuEx>();
        menu->Create();
        menu->AppendItem(1, L"&One");
        menu->AppendSeparator();
        menu->AppendItem(2, L"&Two");
    }
    void TearDown() override {
        menu->Destroy();
        menu.reset();
        DestroyWindow(owner);
        ktwin::PumpPendingMessages();
    }

    // Tracks at (300, 200) while `script` runs on another thread.
    UINT TrackWhile(const std::function<void(Probe&)>& script) {
        std::thread t([&] {
            Probe p;
            if (p.ok()) script(p);
        });
        UINT r = menu->TrackPopup(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, 300, 200, CWnd::FromHandle(owner));
        t.join();
        return r;
    }

    static testsupport::XvfbServer* s_xvfb;
    testsupport::Watchdog watchdog{60, "menu x11 test"};
    HWND owner = nullptr;
    std::unique_ptr<CKtMenuEx> menu;
};
testsupport::XvfbServer* MenuX11::s_xvfb = nullptr;

// The inner pixel of the 3-pixel frame, on the left edge of the menu at (300, 200).
constexpr int kFrameX = 302, kFrameY = 215;

TEST_F(MenuX11, ClickOnAnItemChoosesIt) {
    std::atomic<bool> framed{false};
    UINT r = TrackWhile([&](Probe& p) {
        framed = PollUntil([&] { return Grey(p.Pixel(kFrameX, kFrameY), 160); });
        // Items: "One" (25 high), a separator (5), "Two", inside the frame at (303, 203).
        p.Click(330, 203 + 25 + 5 + 12);
    });
    EXPECT_TRUE(framed) << "the menu window shows its frame on the X screen";
    EXPECT_EQ(r, 2u);
}

TEST_F(MenuX11, ClickOutsideReturnsNothing) {
    UINT r = TrackWhile([&](Probe& p) {
        PollUntil([&] { return Grey(p.Pixel(kFrameX, kFrameY), 160); });
        p.Click(150, 150);
    });
    EXPECT_EQ(r, 0u);
    EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
