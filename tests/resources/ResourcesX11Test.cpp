// Window icons under a private Xvfb: a window's large and small icons
// (registered by the test) reach the X server as _NET_WM_ICON (both sizes,
// straight ARGB), follow changes and go away with the icons.

#include <gtest/gtest.h>

#include "TestIcons.h"
#include "UiPump.h"
#include "Watchdog.h"
#include "Windows.h"
#include "XvfbServer.h"
#include "X11TestUtil.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

namespace {

using testsupport::PumpFor;

// Waits for `done`, dispatching the UI thread's messages meanwhile unless
// `pump` is false.
bool WaitFor(const std::function<bool()>& done, int ms, bool pump = true) {
    return pump ? testsupport::PumpUntil(done, ms) : testsupport::PollUntil(done, ms);
}

// Kept apart from the ids 7001 to 7006 of ResourcesTest.cpp, since an id can be registered only
// once.
constexpr int kRedIcon = 7301, kBlueIcon = 7302;

// One X server serves the whole suite, while the probe and the watchdog are members and so made
// anew for each test. The probe is gone before TearDownTestSuite deletes the server.
class ResourcesX11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Cleared before this suite creates a window, so that no value inherited from the
        // environment applies to it.
        unsetenv("KTWIN_BACKEND");
        s_xvfb = new testsupport::XvfbServer();
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"ResX11Window";
        RegisterClassW(&wc);
        ktwin::RegisterIconResource(kRedIcon, [](int size) { return restest::Disc(size, restest::kRed); });
        ktwin::RegisterIconResource(kBlueIcon, [](int size) { return restest::Disc(size, restest::kBlue); });
    }
    static void TearDownTestSuite() {
        delete s_xvfb;
        s_xvfb = nullptr;
    }
    void SetUp() override {
        // SetUpTestSuite does not look at whether the server started. A failed start is reported
        // here, and the test body is then skipped.
        ASSERT_TRUE(s_xvfb->ok());
        probe = std::make_unique<x11test::Probe>();
        ASSERT_NE(nullptr, probe->d());
    }

    static testsupport::XvfbServer* s_xvfb;
    std::unique_ptr<x11test::Probe> probe;
    testsupport::Watchdog watchdog{90, "resources x11 test"};
};
testsupport::XvfbServer* ResourcesX11Test::s_xvfb = nullptr;

TEST_F(ResourcesX11Test, WindowIconsBecomeNetWmIconWithBothSizes) {
    HWND h = CreateWindowExW(0, L"ResX11Window", L"Icon Window", WS_POPUP | WS_VISIBLE, 50, 50, 200, 120, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, h);
    Window w = None;
    // The predicate stores the window as it finds it, so `w` is valid once the wait succeeds.
    ASSERT_TRUE(WaitFor([&] { return (w = probe->Titled("Icon Window")) != None; }, 5000));
    EXPECT_TRUE(probe->Longs(w, "_NET_WM_ICON").empty());

    HINSTANCE self = GetModuleHandleW(nullptr);
    HICON red = LoadIconW(self, MAKEINTRESOURCE(kRedIcon));
    HICON blue = LoadIconW(self, MAKEINTRESOURCE(kBlueIcon));
    ASSERT_NE(nullptr, red);
    ASSERT_NE(nullptr, blue);
    SendMessageW(h, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(red));
    SendMessageW(h, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(blue));
    std::vector<ktwin::IconPixels> icons;
    // A count of two is not enough: after ICON_BIG alone the red icon's own small picture can
    // stand in for the missing one. Comparing with the blue pixels makes sure the second message
    // has arrived too. `icons` lives outside the lambda so that the checks below see the last
    // read.
    ASSERT_TRUE(WaitFor(
        [&] {
            icons = x11test::NetWmIcons(*probe, w);
            return icons.size() == 2 && icons[1].pixels == ktwin::IconPixels::FromSurface(GetIconPicture(blue, 16)).pixels;
        },
        3000))
        << "got " << icons.size() << " icons";
    EXPECT_EQ(32, icons[0].width);
    EXPECT_EQ(32, icons[0].height);
    EXPECT_EQ(16, icons[1].width);
    EXPECT_EQ(16, icons[1].height);
    EXPECT_EQ(ktwin::IconPixels::FromSurface(GetIconPicture(red, 32)).pixels, icons[0].pixels);

    // Taking both icons away removes the property.
    SendMessageW(h, WM_SETICON, ICON_BIG, 0);
    SendMessageW(h, WM_SETICON, ICON_SMALL, 0);
    EXPECT_TRUE(WaitFor([&] { return probe->Longs(w, "_NET_WM_ICON").empty(); }, 3000));
    DestroyWindow(h);
    // Lets the messages of the destruction run while the server is still up.
    PumpFor(20);
}

}  // namespace
