// Dialogs: templates and sizes, modal loops that nest and end in the right
// order with their results, the owner disabled while a dialog runs, the
// standard keys (Enter, Esc) and the window manager's close, and the
// PreTranslateMessage chain ahead of the dialog keys.

#include "MfcTestSupport.h"

#include <functional>

using namespace mfctest;
using V = std::vector<std::string>;

namespace {

constexpr UINT WM_STEP = WM_APP + 10;

// The templates these dialogs are made from, registered by the test as a
// program registers its own: a visible popup with a minimise box in the
// task bar, and a plain hidden popup.
constexpr UINT IDD_VISIBLE = 7101;
constexpr UINT IDD_PLAIN = 7102;

const bool kTemplatesRegistered = [] {
    DialogTemplate visible;
    visible.id = IDD_VISIBLE;
    visible.style = WS_POPUP | WS_VISIBLE | WS_MINIMIZEBOX | DS_SETFONT;
    visible.exStyle = WS_EX_APPWINDOW;
    visible.cx = 303;
    visible.cy = 250;
    RegisterDialogTemplate(visible);
    DialogTemplate plain;
    plain.id = IDD_PLAIN;
    plain.style = WS_POPUP | DS_SETFONT;
    plain.cx = 187;
    plain.cy = 94;
    RegisterDialogTemplate(plain);
    return true;
}();

// A dialog that runs `step` once its loop is running (posted from
// OnInitDialog, so it runs inside DoModal's loop).
class CStepDlg : public CDialog {
public:
    CStepDlg(UINT tpl, CWnd* parent, std::string name) : CDialog(tpl, parent), m_name(std::move(name)) {}
    std::function<void(CStepDlg&)> step;
    std::function<BOOL(MSG*)> preTranslate;
    bool endInInit = false;
    bool everShown = false;

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        Note(m_name + ":init");
        if (endInInit) EndDialog(11);
        if (step) PostMessage(WM_STEP);
        return TRUE;
    }
    void OnOK() override {
        Note(m_name + ":ok");
        CDialog::OnOK();
    }
    void OnCancel() override {
        Note(m_name + ":cancel");
        CDialog::OnCancel();
    }
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (preTranslate && preTranslate(pMsg)) return TRUE;
        return CDialog::PreTranslateMessage(pMsg);
    }
    afx_msg LRESULT OnStep(WPARAM, LPARAM) {
        if (step) step(*this);
        return 0;
    }
    afx_msg void OnShowWindow(BOOL show, UINT status) {
        if (show) everShown = true;
        CDialog::OnShowWindow(show, status);
    }
    DECLARE_MESSAGE_MAP()

private:
    std::string m_name;
};

BEGIN_MESSAGE_MAP(CStepDlg, CDialog)
    ON_MESSAGE(WM_STEP, OnStep)
    ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

TEST_F(MfcTest, TemplatesGiveTheirSizeAndStyle) {
    struct Case {
        UINT tpl;
        int w, h;
        DWORD style;
        bool visible;
    };
    const Case cases[] = {
        {IDD_VISIBLE, 606, 500, WS_POPUP | WS_MINIMIZEBOX, true},
        {IDD_PLAIN, 374, 188, WS_POPUP, true},  // not in the template, but DoModal shows it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tpl);
        CStepDlg dlg(c.tpl, nullptr, "d");
        CRect r;
        DWORD style = 0;
        BOOL visible = FALSE;
        dlg.step = [&](CStepDlg& d) {
            d.GetWindowRect(&r);
            style = d.GetStyle();
            visible = d.IsWindowVisible();
            d.EndDialog(IDOK);
        };
        EXPECT_EQ(IDOK, dlg.DoModal());
        EXPECT_EQ(c.w, r.Width());
        EXPECT_EQ(c.h, r.Height());
        EXPECT_EQ(c.style, style & c.style);
        EXPECT_EQ(c.visible, visible != FALSE);
        EXPECT_EQ(nullptr, dlg.m_hWnd);  // destroyed when DoModal returns
    }
    // An id nobody registered makes no dialog.
    EXPECT_EQ(-1, CDialog(4242).DoModal());
    EXPECT_FALSE(CDialog().Create(4242));

    // Registering an id again replaces its template for dialogs made later.
    DialogTemplate wide;
    wide.id = 7103;
    wide.style = WS_POPUP;
    wide.cx = 100;
    wide.cy = 20;
    RegisterDialogTemplate(wide);
    wide.cx = 150;
    RegisterDialogTemplate(wide);
    CStepDlg dlg(7103, nullptr, "wide");
    CRect r;
    dlg.step = [&](CStepDlg& d) {
        d.GetWindowRect(&r);
        d.EndDialog(IDOK);
    };
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(300, r.Width());
    EXPECT_EQ(40, r.Height());
    Take();
}

TEST_F(MfcTest, NestedModalLoopsEndInOrderWithTheirResults) {
    CStepDlg outer(IDD_PLAIN, nullptr, "outer");
    CStepDlg inner(IDD_PLAIN, &outer, "inner");
    BOOL outerEnabledDuringInner = TRUE;
    INT_PTR innerResult = 0;
    BOOL outerEnabledAfterInner = FALSE;
    outer.step = [&](CStepDlg& self) {
        innerResult = inner.DoModal();
        outerEnabledAfterInner = self.IsWindowEnabled();
        Note("outer:after inner");
    };
    inner.step = [&](CStepDlg& self) {
        outerEnabledDuringInner = outer.IsWindowEnabled();
        // The outer dialog is asked to end first; its loop must wait for
        // the inner one, and each keeps its own result.
        outer.EndDialog(5);
        Note("inner:outer asked to end");
        self.EndDialog(6);
    };
    EXPECT_EQ(5, outer.DoModal());
    EXPECT_EQ(6, innerResult);
    EXPECT_FALSE(outerEnabledDuringInner);
    EXPECT_TRUE(outerEnabledAfterInner);
    EXPECT_EQ(Take(), (V{"outer:init", "inner:init", "inner:outer asked to end", "outer:after inner"}));
}

TEST_F(MfcTest, EndDialogDuringInitNeverShowsTheDialog) {
    CStepDlg dlg(IDD_VISIBLE, nullptr, "d");  // a visible template
    dlg.endInInit = true;
    EXPECT_EQ(11, dlg.DoModal());
    EXPECT_FALSE(dlg.everShown);
    EXPECT_EQ(Take(), (V{"d:init"}));
}

TEST_F(MfcTest, StandardKeysAndCloseEndTheDialog) {
    struct Case {
        const char* what;
        std::function<void(ktwin::MemoryBackend&, CStepDlg&)> act;
        INT_PTR result;
        V log;
    };
    const Case cases[] = {
        {"Enter", [](ktwin::MemoryBackend& m, CStepDlg&) { m.Type(VK_RETURN, L"\r"); }, IDOK, {"d:init", "d:ok"}},
        {"Esc", [](ktwin::MemoryBackend& m, CStepDlg&) { m.Type(VK_ESCAPE, L"\x1b"); }, IDCANCEL, {"d:init", "d:cancel"}},
        {"WM_CLOSE", [](ktwin::MemoryBackend&, CStepDlg& d) { d.PostMessage(WM_CLOSE); }, IDCANCEL, {"d:init", "d:cancel"}},
        {"window manager close",
         [](ktwin::MemoryBackend& m, CStepDlg& d) {
             CRect r;
             d.GetWindowRect(&r);
             m.ExternalClose(m.SurfaceAt(r.left + 5, r.top + 5));
         },
         IDCANCEL,
         {"d:init", "d:cancel"}},
        {"close button id", [](ktwin::MemoryBackend&, CStepDlg& d) { d.PostMessage(WM_COMMAND, IDCANCEL); }, IDCANCEL,
         {"d:init", "d:cancel"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CStepDlg dlg(IDD_PLAIN, nullptr, "d");
        ktwin::MemoryBackend& m = *mem;
        dlg.step = [&](CStepDlg& d) { c.act(m, d); };
        EXPECT_EQ(c.result, dlg.DoModal());
        EXPECT_EQ(Take(), c.log);
    }
}

TEST_F(MfcTest, PreTranslateMessageRunsBeforeTheDialogKeys) {
    // A dialog that catches Esc itself ends with its own code, not IDCANCEL;
    // other keys still get the standard handling.
    CStepDlg dlg(IDD_PLAIN, nullptr, "d");
    int escapes = 0;
    dlg.preTranslate = [&](MSG* msg) {
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
            ++escapes;
            if (escapes == 2) dlg.EndDialog(3);
            return TRUE;
        }
        return FALSE;
    };
    ktwin::MemoryBackend& m = *mem;
    dlg.step = [&](CStepDlg&) {
        m.Type(VK_ESCAPE, L"\x1b");
        m.Type(VK_ESCAPE, L"\x1b");
    };
    EXPECT_EQ(3, dlg.DoModal());
    EXPECT_EQ(2, escapes);
    EXPECT_EQ(Take(), (V{"d:init"}));
}

TEST_F(MfcTest, DialogsWithoutParentAreOwnedByTheMainWindowAndCentre) {
    // A parentless dialog is owned by the application's main window (or the
    // dialog active on top of it), so the owner is disabled while it runs.
    CWinApp app;
    CStepDlg main(IDD_PLAIN, nullptr, "main");
    app.m_pMainWnd = &main;
    CStepDlg middle(IDD_PLAIN, &main, "middle");
    CStepDlg message(IDD_PLAIN, nullptr, "message");
    BOOL mainEnabled = TRUE, middleEnabled = TRUE, middleEnabledAfter = FALSE;
    CRect rMsg, rMain;
    main.step = [&](CStepDlg& d) {
        d.MoveWindow(0, 0, 600, 400);
        d.CenterWindow();
        d.GetWindowRect(&rMain);
        middle.DoModal();
        d.EndDialog(IDOK);
    };
    middle.step = [&](CStepDlg& d) {
        message.DoModal();
        middleEnabledAfter = d.IsWindowEnabled();
        d.EndDialog(IDOK);
    };
    message.step = [&](CStepDlg& d) {
        mainEnabled = main.IsWindowEnabled();
        middleEnabled = middle.IsWindowEnabled();
        d.CenterWindow(&main);
        d.GetWindowRect(&rMsg);
        d.EndDialog(IDOK);
    };
    EXPECT_EQ(IDOK, main.DoModal());
    EXPECT_FALSE(mainEnabled);
    EXPECT_FALSE(middleEnabled);
    EXPECT_TRUE(middleEnabledAfter);
    // Centred on the 1920 x 1080 screen, and the message on the main window.
    EXPECT_EQ(CRect(660, 340, 1260, 740), rMain);
    EXPECT_EQ(rMain.CenterPoint(), rMsg.CenterPoint());
    EXPECT_EQ(nullptr, app.m_pMainWnd);  // the main window's object is gone from the app when destroyed
    Take();
}

// The application object: the loop runs only when InitInstance says so,
// and ExitInstance runs in both cases.
class CTestApp : public CWinApp {
public:
    BOOL initResult = FALSE;
    BOOL InitInstance() override {
        Note("init " + CW2A(m_lpCmdLine).str());
        if (initResult) ::PostQuitMessage(4);
        return initResult;
    }
    int ExitInstance() override {
        Note("exit");
        return CWinApp::ExitInstance();
    }
};

TEST_F(MfcTest, ApplicationRunsTheLoopOnlyWhenInitInstanceSucceeds) {
    char prog[] = "/opt/app/orvalo";
    char arg[] = "--ignored";
    char* argv[] = {prog, arg};
    {
        CTestApp app;
        EXPECT_EQ(&app, AfxGetApp());
        app.initResult = FALSE;
        EXPECT_EQ(0, AfxWinMain(2, argv));
        EXPECT_EQ(Take(), (V{"init --ignored", "exit"}));
        EXPECT_STREQ(L"orvalo", app.m_pszAppName.GetString());
    }
    EXPECT_EQ(nullptr, AfxGetApp());
    CTestApp app;
    app.initResult = TRUE;
    EXPECT_EQ(4, AfxWinMain(1, argv));  // the WM_QUIT code
    EXPECT_EQ(Take(), (V{"init ", "exit"}));
}

}  // namespace
