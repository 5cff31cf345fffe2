// Tray icons on the in-memory backend: what Shell_NotifyIconW hands to the
// tray (pictures, tip, visibility), clicks coming back as the callback
// message, and the calls that must fail.

#include <gtest/gtest.h>

#include "TestPictures.h"
#include "Windows.h"
#include "backend/MemoryBackend.h"

#include <cairo.h>
#include <vector>

namespace {

constexpr UINT kCallback = WM_APP + 111;

struct Got {
    UINT msg;
    WPARAM w;
    LPARAM l;
};
// Filled by Proc while messages are pumped and emptied in SetUp, so a test sees its own messages
// only.
std::vector<Got> g_got;

LRESULT Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    // Takes the whole application range, not just kCallback, because one test changes the callback
    // to WM_APP + 5 and must still see it arrive.
    if (msg >= WM_APP) {
        g_got.push_back({msg, w, l});
        return 0;
    }
    return DefWindowProcW(h, msg, w, l);
}

// An icon of one opaque colour (0xRRGGBB); the icon keeps its own copy.
HICON SolidIcon(uint32_t rgb) { return CreateIconFromSurfaces(testsupport::SolidPicture(32, 32, rgb).get(), nullptr); }

class TrayMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        mem = &ktwin::UseMemoryBackend();
        // One test switches the tray off, so each test sets the state it starts from.
        mem->tray().SetRunning(true);
        // A window class is registered once per process, while SetUp runs for each test.
        static bool registered = false;
        if (!registered) {
            WNDCLASSW wc = {};
            wc.lpfnWndProc = Proc;
            wc.lpszClassName = L"TrayOwner";
            RegisterClassW(&wc);
            registered = true;
        }
        owner = CreateWindowExW(0, L"TrayOwner", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        red = SolidIcon(0xFF0000);
        blue = SolidIcon(0x0000FF);
        g_got.clear();
    }
    void TearDown() override {
        NOTIFYICONDATAW d = Data(7);
        // The result is not checked: a test may have deleted icon 7 already. It runs before
        // DestroyWindow because the icon is identified by its window and number.
        Shell_NotifyIconW(NIM_DELETE, &d);
        DestroyWindow(owner);
        DestroyIcon(red);
        DestroyIcon(blue);
    }
    // Icon, tip and callback are filled in whatever the flags say, so a test can pass a value
    // without flagging it and check that it is ignored.
    NOTIFYICONDATAW Data(UINT id, UINT flags = 0, HICON icon = nullptr, const wchar_t* tip = L"") {
        NOTIFYICONDATAW d;
        d.cbSize = sizeof d;
        d.hWnd = owner;
        d.uID = id;
        d.uFlags = flags;
        d.uCallbackMessage = kCallback;
        d.hIcon = icon;
        wcsncpy(d.szTip, tip, 127);
        return d;
    }
    // The one icon in the tray.
    ktwin::MemoryTray::IconState Only(ktwin::NativeId* id = nullptr) {
        auto ids = mem->tray().Icons();
        // An EXPECT, since ASSERT cannot be used in a function that returns a value. With no icon
        // the caller gets a default state and its id is left as it was.
        EXPECT_EQ(ids.size(), 1u);
        ktwin::MemoryTray::IconState s;
        if (!ids.empty()) {
            mem->tray().State(ids[0], &s);
            if (id) *id = ids[0];
        }
        return s;
    }

    ktwin::MemoryBackend* mem = nullptr;
    HWND owner = nullptr;
    HICON red = nullptr, blue = nullptr;
};

TEST_F(TrayMemoryTest, AddedIconShowsItsPictureAndTipAndClicksComeBackAsTheCallback) {
    NOTIFYICONDATAW d = Data(7, NIF_MESSAGE | NIF_ICON | NIF_TIP, red, L"Capture Ready");
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
    ktwin::NativeId id = 0;
    auto s = Only(&id);
    EXPECT_TRUE(s.visible);
    EXPECT_EQ(s.tip, L"Capture Ready");
    // Stops the test before at(16, 16) is read from a picture of another size.
    ASSERT_EQ(s.big.width, 32);
    // The colour 0xFF0000 comes back with a full alpha byte in front.
    EXPECT_EQ(s.big.at(16, 16), 0xFFFF0000u);
    EXPECT_EQ(s.small.width, 16) << "the small picture is scaled from the big one";

    for (auto b : {ktwin::MouseButton::Left, ktwin::MouseButton::Right}) mem->tray().Click(id, b);
    ktwin::PumpPendingMessages();
    // Each click gives a press and a release, so two buttons make four messages, in the order they
    // were clicked.
    ASSERT_EQ(g_got.size(), 4u);
    const LPARAM expected[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(g_got[i].msg, kCallback);
        EXPECT_EQ(g_got[i].w, 7u) << "wParam names the icon";
        EXPECT_EQ(g_got[i].l, expected[i]);
    }
}

TEST_F(TrayMemoryTest, ModifyChangesOnlyWhatItsFlagsName) {
    NOTIFYICONDATAW d = Data(7, NIF_MESSAGE | NIF_ICON | NIF_TIP, red, L"Capture Ready");
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
    ktwin::NativeId id = 0;
    Only(&id);

    d = Data(7, NIF_TIP, blue, L"00:00:07");  // icon given but not flagged
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &d));
    auto s = Only();
    EXPECT_EQ(s.tip, L"00:00:07");
    EXPECT_EQ(s.big.at(16, 16), 0xFFFF0000u);
    // A change of tip alone must not hand the picture to the tray again: the count still stands at
    // the one from NIM_ADD.
    EXPECT_EQ(s.pictureSets, 1);

    // The reverse case: the picture is flagged and the tip is not, so "00:00:07" has to stay.
    d = Data(7, NIF_ICON, blue, L"ignored");
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &d));
    s = Only();
    EXPECT_EQ(s.big.at(16, 16), 0xFF0000FFu);
    EXPECT_EQ(s.tip, L"00:00:07");
    // The pictures were copied: the handle may go at once.
    DestroyIcon(blue);
    // Keeps TearDown from destroying the same handle a second time.
    blue = nullptr;
    EXPECT_EQ(Only().big.at(16, 16), 0xFF0000FFu);

    // Changes only where later clicks are sent; the picture and tip stay as they are.
    d = Data(7, NIF_MESSAGE);
    d.uCallbackMessage = WM_APP + 5;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &d));
    mem->tray().Click(id);
    ktwin::PumpPendingMessages();
    ASSERT_FALSE(g_got.empty());
    EXPECT_EQ(g_got.back().msg, WM_APP + 5u);

    // No flags are needed to delete, as the window and number 7 identify the icon.
    d = Data(7);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &d));
    EXPECT_TRUE(mem->tray().Icons().empty());
}

TEST_F(TrayMemoryTest, RefusedCalls) {
    NOTIFYICONDATAW d = Data(7, NIF_ICON, red);
    EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &d)) << "no such icon yet";
    EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &d));
    // A copy, so that d stays usable for the calls that must succeed further down.
    NOTIFYICONDATAW zero = d;
    zero.cbSize = 0;
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &zero));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, nullptr));
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &d)) << "one icon per window and identifier";
    // The same window with another number is a separate icon. It is deleted again because the
    // count at the end expects icon 7 alone.
    NOTIFYICONDATAW other = Data(8, NIF_ICON, red);
    EXPECT_TRUE(Shell_NotifyIconW(NIM_ADD, &other));
    EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &other));

    // A handle that was once valid, to show that the owner has to exist at the time of the call.
    HWND gone = CreateWindowExW(0, L"TrayOwner", L"x", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    NOTIFYICONDATAW dead = Data(9, NIF_ICON, red);
    dead.hWnd = gone;
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &dead));
    // None of the refused adds left an entry behind; the one icon is number 7.
    EXPECT_EQ(mem->tray().Icons().size(), 1u);
}

TEST_F(TrayMemoryTest, WithoutATrayNothingFailsAndTheIconAppearsWhenOneStarts) {
    mem->tray().SetRunning(false);
    NOTIFYICONDATAW d = Data(7, NIF_MESSAGE | NIF_ICON | NIF_TIP, red, L"Capture Ready");
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
    ktwin::NativeId id = 0;
    // The icon is listed although no tray shows it, which is what lets the later calls find it.
    EXPECT_FALSE(Only(&id).visible);
    mem->tray().Click(id);
    ktwin::PumpPendingMessages();
    EXPECT_TRUE(g_got.empty()) << "an icon nobody sees is never clicked";
    // Changed while hidden: the tip shown once the tray starts must be this one, not the one given
    // to NIM_ADD.
    d = Data(7, NIF_TIP, nullptr, L"Paused");
    EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &d));

    mem->tray().SetRunning(true);
    auto s = Only();
    EXPECT_TRUE(s.visible);
    EXPECT_EQ(s.tip, L"Paused");
}

}  // namespace
