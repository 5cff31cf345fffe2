// The hot-key library under a private Xvfb: keys typed with XTest become the
// two hot-key messages at the window given to ktcpdll_StartHook, and nothing
// after ktcpdll_StopHook.

#include <gtest/gtest.h>

#include "KtCphook.h"
#include "Message.h"
#include "Watchdog.h"
#include "Window.h"
#include "XvfbServer.h"
#include "x11/X11ErrorTrap.h"
#include "X11TestUtil.h"

#include <X11/keysym.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

// Drives the hot-key library from key press to window message within one process. The probe types
// on its own X connection, and PumpHotKeys drains the message queue and keeps just the two
// messages named here, kPause for F12 and kResume for F11. The suite shares one X server and one
// window class, while each test gets a fresh probe and two fresh windows. A test starts the hook,
// taps keys and then pumps, because a posted message shows up only once the queue is read.
constexpr UINT kPause = WM_APP + 101;
constexpr UINT kResume = WM_APP + 102;

struct Received {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Pumps the window layer for `ms`, collecting the hot-key messages.
std::vector<Received> PumpHotKeys(int ms, size_t stopAfter = SIZE_MAX) {
    std::vector<Received> got;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The limit is checked only between drains, so stopAfter ends the wait early without capping
    // the result: with 2, three messages already queued all come back, and the caller's size check
    // still notices the extra one.
    while (std::chrono::steady_clock::now() < end && got.size() < stopAfter) {
        MSG m;
        // The null window filter takes messages for both test windows, so one sent to the wrong
        // window is collected too.
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == kPause || m.message == kResume)
                got.push_back({m.hwnd, m.message, m.wParam, m.lParam});
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return got;
}

class X11HookTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_xvfb = new testsupport::XvfbServer();
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"HookTestWindow";
        RegisterClassW(&wc);
    }
    static void TearDownTestSuite() {
        delete s_xvfb;
        s_xvfb = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_xvfb->ok());
        probe = std::make_unique<x11test::Probe>();
        first = CreateWindowExW(0, L"HookTestWindow", L"hook target", WS_POPUP | WS_VISIBLE, 10, 10, 100, 80,
                                nullptr, nullptr, nullptr, nullptr);
        second = CreateWindowExW(0, L"HookTestWindow", L"other target", WS_POPUP | WS_VISIBLE, 200, 10, 100, 80,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        PumpHotKeys(50);
    }
    void TearDown() override {
        // Most tests leave the hook running, so it is stopped here, before the windows it may post
        // to are destroyed.
        ktcpdll_StopHook();
        DestroyWindow(first);
        DestroyWindow(second);
    }

    static testsupport::XvfbServer* s_xvfb;
    std::unique_ptr<x11test::Probe> probe;
    HWND first = nullptr;
    HWND second = nullptr;
    testsupport::Watchdog watchdog{60, "hook test"};
};
testsupport::XvfbServer* X11HookTest::s_xvfb = nullptr;

TEST_F(X11HookTest, F12AndF11ArriveAtTheWindowWhateverHasTheFocus) {
    ASSERT_TRUE(ktcpdll_StartHook(first));
    // The focus is elsewhere (on the other window); CapsLock must not matter.
    SetForegroundWindow(second);
    PumpHotKeys(50);
    // F12 is typed with CapsLock off and F11 with it on; the last tap switches it off again for
    // the steps that follow.
    probe->Tap(XK_F12);
    probe->Tap(XK_Caps_Lock);
    probe->Tap(XK_F11);
    probe->Tap(XK_Caps_Lock);
    auto got = PumpHotKeys(3000, 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].hwnd, first);
    EXPECT_EQ(got[0].message, kPause);
    EXPECT_EQ(got[0].wParam, 0u);
    EXPECT_EQ(got[0].lParam, 0);
    EXPECT_EQ(got[1].hwnd, first);
    EXPECT_EQ(got[1].message, kResume);

    // A held key (the server repeating the press) is one message.
    probe->Key(XK_F12, true);
    probe->Key(XK_F12, true);
    probe->Key(XK_F12, true);
    probe->Key(XK_F12, false);
    // No stopAfter here: the full 300 ms must pass, or a second message from the repeated presses
    // could go unseen.
    got = PumpHotKeys(300);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, kPause);

    // Other keys are not taken from the focused window.
    probe->Tap(XK_F10);
    EXPECT_TRUE(PumpHotKeys(150).empty());
}

TEST_F(X11HookTest, NothingAfterStopAndTheKeysAreFreeAgain) {
    ASSERT_TRUE(ktcpdll_StartHook(first));
    ktcpdll_StopHook();
    ktcpdll_StopHook();  // twice, and while idle: harmless
    probe->Tap(XK_F12);
    probe->Tap(XK_F11);
    EXPECT_TRUE(PumpHotKeys(300).empty());

    // Another program can take the keys now.
    Display* d = probe->d();
    // XGrabKey returns no verdict. A combination held by another client comes back later as a
    // BadAccess error, which Xlib's default handler would answer by ending the process.
    ktwin::X11ErrorTrap trap(d);
    XGrabKey(d, XKeysymToKeycode(d, XK_F12), 0, probe->root(), False, GrabModeAsync, GrabModeAsync);
    EXPECT_FALSE(trap.Failed());
    XUngrabKey(d, XKeysymToKeycode(d, XK_F12), 0, probe->root());
    XSync(d, False);
}

TEST_F(X11HookTest, StartingAgainMovesTheWatchToTheNewWindow) {
    ASSERT_TRUE(ktcpdll_StartHook(first));
    ASSERT_TRUE(ktcpdll_StartHook(second));
    probe->Tap(XK_F12);
    auto got = PumpHotKeys(3000, 1);
    auto late = PumpHotKeys(200);  // and nothing for the first window after that
    got.insert(got.end(), late.begin(), late.end());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, second);
}

TEST_F(X11HookTest, AKeyTakenByAnotherProgramIsReportedAndTheOtherStillWorks) {
    Display* d = probe->d();
    KeyCode f11 = XKeysymToKeycode(d, XK_F11);
    XGrabKey(d, f11, 0, probe->root(), False, GrabModeAsync, GrabModeAsync);
    // Requests on two connections have no fixed order, so the sync makes sure the server holds
    // this grab before the library asks for F11.
    XSync(d, False);

    // Capturing begins before the start and ends after the pumping, so a report from either step
    // is caught.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(ktcpdll_StartHook(first));
    probe->Tap(XK_F12);
    auto got = PumpHotKeys(3000, 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("F11"), std::string::npos) << err;
    EXPECT_EQ(err.find("F12"), std::string::npos) << err;
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, kPause);

    // Our failed attempt left the other program's grab alone.
    probe->Tap(XK_F11);
    EXPECT_TRUE(PumpHotKeys(200).empty());
    XUngrabKey(d, f11, 0, probe->root());
    XSync(d, False);
}

}  // namespace
