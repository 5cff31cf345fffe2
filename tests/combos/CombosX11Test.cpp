// Under a private Xvfb, with real (XTest) input from a second X connection
// on its own thread while the UI thread runs a dialog modally: a combo box
// opened by a click shows its popup and closes it on a click elsewhere, a
// click on an entry chooses it; the save dialog returns a typed new path.

#include "KtComboBox.h"
#include "KtDialogBase.h"
#include "KtFileDialog.h"
#include "TempDir.h"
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

using Probe = testsupport::XProbe;
using Geometry = testsupport::XProbe::Shown;
using testsupport::PollUntil;

constexpr int kComboX = 20, kComboY = 60, kComboW = 150;
constexpr int kComboId = 71;

// A skinned dialog with one combo box of three entries; it records the
// choices and publishes its handle for the probe thread.
class CComboDlg : public CKtDialogBase {
public:
    std::atomic<HWND> hwnd{nullptr};
    std::vector<int> chosen;
    CString text;

protected:
    BOOL OnInitDialog() override {
        const BOOL r = CKtDialogBase::OnInitDialog();
        SetWindowText(L"Combos");
        MoveWindow(200, 150, 400, 300, TRUE);
        hwnd = m_hWnd;
        return r;
    }
    void CreateControls() override {
        CKtDialogBase::CreateControls();
        auto* combo = new CKtComboBox();
        m_pUIManager->AddControl(kComboId, combo, CTRLKIND_COMBOBOX);
        combo->Move(kComboX, kComboY, kComboW, 22, FALSE);
        for (const wchar_t* t : {L"WAV", L"WMA", L"AVI"}) combo->AddString(t);
        combo->SetCurSel(0, FALSE);
    }
    LRESULT OnComboSelChange(WPARAM wParam, LPARAM lParam) override {
        chosen.push_back(static_cast<int>(lParam));
        reinterpret_cast<CKtComboBox*>(wParam)->GetText(text);
        return 0;
    }
};

class CombosX11 : public ::testing::Test {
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

    static testsupport::XvfbServer* s_xvfb;
    testsupport::Watchdog dog{60, "combos x11 test"};
};
testsupport::XvfbServer* CombosX11::s_xvfb = nullptr;

TEST_F(CombosX11, AComboOpensOnAClickAndClosesOnAClickElsewhere) {
    CComboDlg dlg;
    bool mapped = false, opened = false, closed = false, reopened = false, closedByChoice = false;
    // The popup: below the field, as wide, 3 x 22 + 2 high.
    const int px = 200 + kComboX, py = 150 + kComboY + 22 + 1;
    std::thread t([&] {
        Probe p;
        Geometry g;
        if (p.ok() && PollUntil([&] { return p.FindTitled("Combos", &g); }, 10000)) {
            mapped = PollUntil([&] { return p.Opaque(g.id); });  // the fade-in has ended
            auto popupShown = [&] { return p.FindAt(px, py, kComboW, 68); };
            p.Click(g.x + kComboX + 40, g.y + kComboY + 11);
            opened = PollUntil(popupShown);
            p.Click(g.x + 300, g.y + 250);  // elsewhere in the dialog
            closed = PollUntil([&] { return !popupShown(); });
            p.Click(g.x + kComboX + 40, g.y + kComboY + 11);
            reopened = PollUntil(popupShown);
            p.MoveTo(px + 30, py + 1 + 22 + 8);
            p.Click(px + 30, py + 1 + 22 + 11);  // "WMA"
            closedByChoice = PollUntil([&] { return !popupShown(); });
        }
        PollUntil([&] { return dlg.hwnd.load() != nullptr; }, 5000);
        if (HWND h = dlg.hwnd.load()) ::PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
    });
    dlg.DoModal();
    t.join();
    ASSERT_TRUE(mapped) << "the dialog never mapped or never ended its fade-in";
    EXPECT_TRUE(opened) << "no popup below the combo box";
    EXPECT_TRUE(closed) << "the click elsewhere left the popup open";
    EXPECT_TRUE(reopened);
    EXPECT_TRUE(closedByChoice);
    EXPECT_EQ(dlg.chosen, std::vector<int>{1});
    EXPECT_EQ(dlg.text, CString(L"WMA"));
}

TEST_F(CombosX11, SaveDialogReturnsATypedNewPath) {
    testsupport::TempDir dir;
    CKtFileDialog dlg(FALSE, nullptr, nullptr, OFN_READONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                      L"Video (*.avi)|*.avi|");
    dlg.SetInitialFolder(CString(dir.path().c_str()));
    bool mapped = false;
    std::thread t([&] {
        Probe p;
        Geometry g;
        if (p.ok() && PollUntil([&] { return p.FindTitled("Save As", &g); }, 10000)) {
            mapped = PollUntil([&] { return p.Opaque(g.id); });  // the fade-in has ended
            p.Type("NewTake.avi");
            p.Tap(XK_Return);
        }
    });
    const INT_PTR result = dlg.DoModal();
    t.join();
    ASSERT_TRUE(mapped) << "the save dialog never mapped or never ended its fade-in";
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.GetPathName(), CString((dir / "NewTake.avi").c_str()));
}

}  // namespace
