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
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Geometry {
    int x = 0, y = 0, w = 0, h = 0;
    Window id = 0;
};

// A second X connection that looks at the screen and fakes input.
class Probe {
public:
    Probe() : m_d(XOpenDisplay(nullptr)) {}
    ~Probe() {
        if (m_d) XCloseDisplay(m_d);
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    bool ok() const { return m_d != nullptr; }

    // Mapped top-level windows, bottom to top.
    std::vector<Geometry> Mapped() {
        std::vector<Geometry> out;
        Window root, parent, *kids = nullptr;
        unsigned n = 0;
        if (!XQueryTree(m_d, DefaultRootWindow(m_d), &root, &parent, &kids, &n)) return out;
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(m_d, kids[i], &a) || a.map_state != IsViewable) continue;
            out.push_back(Geometry{a.x, a.y, a.width, a.height, kids[i]});
        }
        if (kids) XFree(kids);
        return out;
    }
    std::string Title(Window w) {
        std::string title;
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_d, w, XInternAtom(m_d, "_NET_WM_NAME", False), 0, 256, False,
                               XInternAtom(m_d, "UTF8_STRING", False), &type, &format, &count, &after, &data) == 0 &&
            data) {
            title.assign(reinterpret_cast<char*>(data), count);
            XFree(data);
        }
        return title;
    }
    bool FindTitled(const std::string& title, Geometry* g) {
        for (const Geometry& m : Mapped())
            if (Title(m.id) == title) {
                *g = m;
                return true;
            }
        return false;
    }
    // A mapped window exactly at this place and size.
    bool FindAt(int x, int y, int w, int h) {
        for (const Geometry& m : Mapped())
            if (m.x == x && m.y == y && m.w == w && m.h == h) return true;
        return false;
    }
    void MoveTo(int x, int y) {
        XTestFakeMotionEvent(m_d, -1, x, y, CurrentTime);
        XSync(m_d, False);
        Pause(60);
    }
    void Click(int x, int y) {
        MoveTo(x, y);
        XTestFakeButtonEvent(m_d, 1, True, CurrentTime);
        XSync(m_d, False);
        Pause(30);
        XTestFakeButtonEvent(m_d, 1, False, CurrentTime);
        XSync(m_d, False);
        Pause(60);
    }
    void Key(KeySym sym, bool shift = false) {
        const KeyCode shiftCode = XKeysymToKeycode(m_d, XK_Shift_L);
        const KeyCode code = XKeysymToKeycode(m_d, sym);
        if (shift) XTestFakeKeyEvent(m_d, shiftCode, True, CurrentTime);
        XTestFakeKeyEvent(m_d, code, True, CurrentTime);
        XTestFakeKeyEvent(m_d, code, False, CurrentTime);
        if (shift) XTestFakeKeyEvent(m_d, shiftCode, False, CurrentTime);
        XSync(m_d, False);
        Pause(30);
    }
    void Type(const std::string& text) {
        for (char c : text) {
            if (c == '.') Key(XK_period);
            else if (c == '/') Key(XK_slash);
            else if (c >= 'A' && c <= 'Z') Key(XK_a + (c - 'A'), true);
            else Key(static_cast<KeySym>(c));  // lower-case letters and digits are their own keysyms
        }
    }
    static void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    static bool WaitFor(const std::function<bool()>& pred, int ms = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Pause(20);
        }
        return true;
    }

private:
    Display* m_d;
};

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
        if (p.ok() && Probe::WaitFor([&] { return p.FindTitled("Combos", &g); }, 10000)) {
            mapped = true;
            Probe::Pause(400);  // the fade-in
            auto popupShown = [&] { return p.FindAt(px, py, kComboW, 68); };
            p.Click(g.x + kComboX + 40, g.y + kComboY + 11);
            opened = Probe::WaitFor(popupShown);
            p.Click(g.x + 300, g.y + 250);  // elsewhere in the dialog
            closed = Probe::WaitFor([&] { return !popupShown(); });
            p.Click(g.x + kComboX + 40, g.y + kComboY + 11);
            reopened = Probe::WaitFor(popupShown);
            p.MoveTo(px + 30, py + 1 + 22 + 8);
            p.Click(px + 30, py + 1 + 22 + 11);  // "WMA"
            closedByChoice = Probe::WaitFor([&] { return !popupShown(); });
            Probe::Pause(100);
        }
        Probe::WaitFor([&] { return dlg.hwnd.load() != nullptr; }, 5000);
        if (HWND h = dlg.hwnd.load()) ::PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
    });
    dlg.DoModal();
    t.join();
    ASSERT_TRUE(mapped) << "the dialog never mapped";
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
        if (p.ok() && Probe::WaitFor([&] { return p.FindTitled("Save As", &g); }, 10000)) {
            mapped = true;
            Probe::Pause(400);
            p.Type("NewTake.avi");
            p.Key(XK_Return);
        }
    });
    const INT_PTR result = dlg.DoModal();
    t.join();
    ASSERT_TRUE(mapped) << "the save dialog never mapped";
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.GetPathName(), CString((dir / "NewTake.avi").c_str()));
}

}  // namespace
