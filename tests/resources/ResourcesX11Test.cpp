// Window icons under a private Xvfb: a window's large and small icons reach
// the X server as _NET_WM_ICON (both sizes, straight ARGB), follow changes
// and go away with the icons; the real recorder's main window carries its
// program icon.

#include <gtest/gtest.h>

#include "Subprocess.h"
#include "TempDir.h"
#include "UiPump.h"
#include "Watchdog.h"
#include "Windows.h"
#include "XvfbServer.h"
#include "resources/IconPixels.h"
#include "X11TestUtil.h"

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

using testsupport::PumpFor;

// Waits for `done`, dispatching the UI thread's messages meanwhile unless
// `pump` is false.
bool WaitFor(const std::function<bool()>& done, int ms, bool pump = true) {
    return pump ? testsupport::PumpUntil(done, ms) : testsupport::PollUntil(done, ms);
}

// The icons of a _NET_WM_ICON value, in order; empty on a malformed value.
std::vector<ktwin::IconPixels> ParseNetWmIcon(const std::vector<unsigned long>& v) {
    std::vector<ktwin::IconPixels> out;
    size_t i = 0;
    while (i + 2 <= v.size()) {
        ktwin::IconPixels p;
        p.width = static_cast<int>(v[i]);
        p.height = static_cast<int>(v[i + 1]);
        const size_t n = static_cast<size_t>(p.width) * p.height;
        if (p.width <= 0 || p.height <= 0 || i + 2 + n > v.size()) return {};
        for (size_t k = 0; k < n; ++k) p.pixels.push_back(static_cast<uint32_t>(v[i + 2 + k]));
        out.push_back(std::move(p));
        i += 2 + n;
    }
    return i == v.size() ? out : std::vector<ktwin::IconPixels>{};
}

class ResourcesX11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        unsetenv("KTWIN_BACKEND");
        s_xvfb = new testsupport::XvfbServer();
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"ResX11Window";
        RegisterClassW(&wc);
    }
    static void TearDownTestSuite() {
        delete s_xvfb;
        s_xvfb = nullptr;
    }
    void SetUp() override {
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
    ASSERT_TRUE(WaitFor([&] { return (w = probe->Titled("Icon Window")) != None; }, 5000));
    EXPECT_TRUE(probe->Longs(w, "_NET_WM_ICON").empty());

    HINSTANCE self = GetModuleHandleW(nullptr);
    HICON program = LoadIconW(self, MAKEINTRESOURCE(128));
    HICON paused = LoadIconW(self, MAKEINTRESOURCE(130));
    SendMessageW(h, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(program));
    SendMessageW(h, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(paused));
    std::vector<ktwin::IconPixels> icons;
    ASSERT_TRUE(WaitFor(
        [&] {
            icons = ParseNetWmIcon(probe->Longs(w, "_NET_WM_ICON"));
            return icons.size() == 2 && icons[1].pixels == ktwin::IconPixels::FromSurface(GetIconPicture(paused, 16)).pixels;
        },
        3000))
        << "got " << icons.size() << " icons";
    EXPECT_EQ(32, icons[0].width);
    EXPECT_EQ(32, icons[0].height);
    EXPECT_EQ(16, icons[1].width);
    EXPECT_EQ(16, icons[1].height);
    EXPECT_EQ(ktwin::IconPixels::FromSurface(GetIconPicture(program, 32)).pixels, icons[0].pixels);

    // Taking both icons away removes the property.
    SendMessageW(h, WM_SETICON, ICON_BIG, 0);
    SendMessageW(h, WM_SETICON, ICON_SMALL, 0);
    EXPECT_TRUE(WaitFor([&] { return probe->Longs(w, "_NET_WM_ICON").empty(); }, 3000));
    DestroyWindow(h);
    PumpFor(20);
}

#ifdef KT_DIST_DIR
TEST_F(ResourcesX11Test, RecorderMainWindowCarriesTheProgramIcon) {
    testsupport::TempDir runtime, folder;
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);  // a lock of its own
    ASSERT_EQ(0, testsupport::Run({"cp", "-a", std::string(KT_DIST_DIR) + "/.", folder.path()}));
    const pid_t pid = testsupport::Spawn({folder / "orvalo"});
    ASSERT_GT(pid, 0);
    struct Stop {
        pid_t pid;
        ~Stop() { testsupport::Terminate(pid, 1000); }
    } stop{pid};

    Window w = None;
    ASSERT_TRUE(WaitFor([&] { return (w = probe->Titled("Orvalo")) != None; }, 30000, false))
        << "the recorder never showed its window";
    std::vector<ktwin::IconPixels> icons;
    ASSERT_TRUE(WaitFor([&] { return (icons = ParseNetWmIcon(probe->Longs(w, "_NET_WM_ICON"))).size() == 2; }, 10000,
                        false));
    HICON program = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCE(128));
    EXPECT_EQ(32, icons[0].width);
    EXPECT_EQ(16, icons[1].width);
    EXPECT_EQ(ktwin::IconPixels::FromSurface(GetIconPicture(program, 32)).pixels, icons[0].pixels);
    EXPECT_EQ(ktwin::IconPixels::FromSurface(GetIconPicture(program, 16)).pixels, icons[1].pixels);
}
#endif

}  // namespace
