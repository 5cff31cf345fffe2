// The gallery under a private Xvfb, driven by real (XTest) input from a
// second X connection on its own thread while the UI thread runs the
// gallery modally: the window maps and is drawn, a click on a text button
// gives its WM_COMMAND, a menu opened by a click returns the clicked item
// (also from its submenu), and a control's tooltip shows below it.

#include "GalleryDlg.h"
#include "Watchdog.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool, Status) would break its headers.
#include "XProbe.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace gallery;

using Probe = testsupport::XProbe;
using Geometry = testsupport::XProbe::Shown;
using testsupport::PollUntil;

// The gallery with its window handle published for the probe thread
// (PostMessageW is the one call that thread makes into our layer).
class CTestGallery : public CGalleryDlg {
public:
    std::atomic<HWND> hwnd{nullptr};

protected:
    BOOL OnInitDialog() override {
        const BOOL r = CGalleryDlg::OnInitDialog();
        hwnd = m_hWnd;
        return r;
    }
};

constexpr uint32_t kEdge = 0xA0A0A0;  // clrDlgEdge by default: frames of the dialog and the menus

class DialogsX11 : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        unsetenv("KTWIN_BACKEND");
        s_xvfb = new testsupport::XvfbServer(1920, 1080);
    }
    static void TearDownTestSuite() {
        delete s_xvfb;
        s_xvfb = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_xvfb->ok()); }

    // Runs the gallery modally while `script` drives it from another
    // thread; the gallery is cancelled when the script returns, however it
    // ends. Returns DoModal's result.
    INT_PTR Run(CTestGallery& dlg, const std::function<void(Probe&, const Geometry&)>& script) {
        std::thread t([&] {
            Probe p;
            Geometry g;
            if (p.ok() && PollUntil([&] { return p.FindTitled("Gallery", &g); }, 10000)) {
                mapped = true;
                script(p, g);
            }
            PollUntil([&] { return dlg.hwnd.load() != nullptr; }, 5000);
            if (HWND h = dlg.hwnd.load()) ::PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
        });
        const INT_PTR r = dlg.DoModal();
        t.join();
        return r;
    }

    static testsupport::XvfbServer* s_xvfb;
    testsupport::Watchdog dog{60, "dialogs x11 test"};
    std::atomic<bool> mapped{false};
};
testsupport::XvfbServer* DialogsX11::s_xvfb = nullptr;

TEST_F(DialogsX11, GalleryMapsAndATextButtonClickGivesItsCommand) {
    CTestGallery dlg;
    Geometry gallery;
    bool framed = false;
    bool closedByButton = false;
    const INT_PTR result = Run(dlg, [&](Probe& p, const Geometry& g) {
        gallery = g;
        framed = PollUntil([&] { return p.Pixel(g.x, g.y + 200) == kEdge; });
        p.Click(g.x + kTextLive.x + kTextLive.w / 2, g.y + kTextLive.y + kTextLive.h / 2);
        // The close button at the top right ends the gallery.
        p.Click(g.x + kWidth - 12, g.y + 11);
        closedByButton = PollUntil([&] {
            Geometry again;
            return !p.FindTitled("Gallery", &again);
        });
    });
    ASSERT_TRUE(mapped) << "the gallery never mapped";
    EXPECT_EQ(gallery.w, kWidth);
    EXPECT_EQ(gallery.h, kHeight);
    EXPECT_EQ(gallery.x, (1920 - kWidth) / 2) << "centred";
    EXPECT_EQ(gallery.y, (1080 - kHeight) / 2);
    EXPECT_TRUE(framed) << "the frame is drawn on the X screen";
    EXPECT_TRUE(closedByButton);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dlg.GetResult(), IDCANCEL);
    EXPECT_EQ(dlg.Commands(), (std::vector<int>{IDC_TEXT_LIVE, IDCANCEL}));
}

TEST_F(DialogsX11, MenuOpenedByAClickReturnsTheClickedItem) {
    CTestGallery dlg;
    std::vector<UINT> chosen;
    bool menuShown = false, subShown = false;
    Run(dlg, [&](Probe& p, const Geometry& g) {
        PollUntil([&] { return p.Pixel(g.x, g.y + 200) == kEdge; });
        const int bx = g.x + kMenuButton.x + kMenuButton.w / 2, by = g.y + kMenuButton.y + kMenuButton.h / 2;
        // The menu opens below the button's left edge; its items start
        // inside its 3-pixel frame, 25 pixels each, 5 for the separator.
        const int mx = g.x + kMenuButton.x, my = g.y + kMenuButton.y + kMenuButton.h;
        auto frameShown = [&] { return p.Pixel(mx + 2, my + 15) == kEdge; };

        p.Click(bx, by);
        menuShown = PollUntil(frameShown);
        p.Click(mx + 30, my + 3 + 25 + 12);  // "Checked item"
        PollUntil([&] { return !frameShown(); });

        // Again, through the submenu (position 5, after a separator).
        std::vector<Geometry> before;
        p.Click(bx, by);
        PollUntil(frameShown);
        before = p.Mapped();
        p.MoveTo(mx + 30, my + 3 + 4 * 25 + 5 + 12);
        Geometry sub;
        subShown = PollUntil([&] {
            // The newest small window right of the menu: the submenu (its
            // shadow ring is 4 pixels larger).
            bool found = false;
            for (const Geometry& w : p.Mapped()) {
                if (w.x < mx + 40 || w.w > 400) continue;
                if (std::any_of(before.begin(), before.end(), [&](const Geometry& b) { return b.id == w.id; }))
                    continue;
                if (!found || w.w * w.h < sub.w * sub.h) sub = w;
                found = true;
            }
            return found && p.Pixel(sub.x + 2, sub.y + 15) == kEdge;
        });
        if (subShown) p.Click(sub.x + 30, sub.y + 3 + 25 + 12);  // "Sub two"
        PollUntil([&] { return !frameShown(); });
    });
    ASSERT_TRUE(mapped);
    EXPECT_TRUE(menuShown) << "the menu showed its frame";
    EXPECT_TRUE(subShown) << "the submenu opened";
    std::vector<int> commands = dlg.Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), IDC_MENU), 2);
    EXPECT_EQ(dlg.LastMenuCommand(), static_cast<UINT>(ID_SUBMENU_TWO));
}

TEST_F(DialogsX11, TooltipAppearsBelowTheControl) {
    CTestGallery dlg;
    Geometry tip;
    bool shown = false, hidden = false;
    Geometry gallery;
    Run(dlg, [&](Probe& p, const Geometry& g) {
        gallery = g;
        PollUntil([&] { return p.Pixel(g.x, g.y + 200) == kEdge; });
        const std::vector<Geometry> before = p.Mapped();
        auto isNew = [&](const Geometry& w) {
            return std::none_of(before.begin(), before.end(), [&](const Geometry& b) { return b.id == w.id; });
        };
        p.MoveTo(g.x + kTextLive.x + 20, g.y + kTextLive.y + 10);
        shown = PollUntil([&] {
            for (const Geometry& w : p.Mapped())
                if (isNew(w)) {
                    tip = w;
                    return true;
                }
            return false;
        });
        // Leaving the control hides it at once.
        p.MoveTo(g.x + 300, g.y + 470);
        hidden = PollUntil([&] {
            for (const Geometry& w : p.Mapped())
                if (w.id == tip.id) return false;
            return true;
        });
    });
    ASSERT_TRUE(mapped);
    ASSERT_TRUE(shown) << "no tooltip window appeared";
    EXPECT_EQ(tip.x, gallery.x + kTextLive.x) << "at the control's left edge";
    EXPECT_EQ(tip.y, gallery.y + kTextLive.y + kTextLive.h + 10) << "10 pixels below the control";
    EXPECT_GT(tip.w, 40) << "two lines of text and a margin";
    EXPECT_GT(tip.h, 30);
    EXPECT_TRUE(hidden);
}

}  // namespace
