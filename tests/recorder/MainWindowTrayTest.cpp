// The main window's tray icon, tray menu, hot-key messages and exit on the
// in-memory backend, with real audio recordings of the engine's test
// devices: the icon and tip through record, pause, resume and stop; the
// menu's texts and enabling; hot keys accepted only in their state; clicks
// on the icon; nothing acting behind a modal dialog; the exit question and
// the hand-over to a host window.

#include "MainWindowFixture.h"

#include "KtHandoverFile.h"
#include "KtMenuEx.h"
#include "resources/IconPixels.h"

#include <regex>

namespace {

// Runs a real main window over the in-memory backend and compares what the program shows and
// leaves behind with what is expected. A test opens the window through OpenMain, moves it between
// states with commands, tray clicks and posted messages, and reads the icon, tip and menu back
// through the helpers of MainWindowTray. Steps that must act while a menu or question is open are
// set up before the call that opens it, because that call returns only after it closes. The host
// window and the handover file live outside the dialog, so TearDown removes both between tests.
ktwin::IconPixels IconOf(UINT id) {
    return ktwin::IconPixels::FromSurface(
        GetIconPicture(::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(id)), 32));
}

// As in the program, the main window is the application's main window, so
// the message boxes it opens are owned by it (and disable it while open).
CWinApp g_testApp(L"orvalo");

class MainWindowTray : public MainWindow {
protected:
    // The pointer is taken after Open, once dlg holds the window. The application only borrows it;
    // dlg stays the owner.
    void OpenMain(bool engine = true) {
        Open(engine);
        g_testApp.m_pMainWnd = dlg.get();
    }
    // g_testApp outlives each test, so its borrowed pointer is cleared before the base class tears
    // the window down. The host is removed while mem can still be used, and the handover file is
    // deleted so that a later test which expects no file does not find this one.
    void TearDown() override {
        g_testApp.m_pMainWnd = nullptr;
        if (host) mem->RemoveForeignWindow(host);
        ::unlink(CKtHandoverFile::Path().ToAnsi().c_str());
        MainWindow::TearDown();
    }
    // The main window's tray icon as the tray shows it.
    ktwin::MemoryTray::IconState Tray(ktwin::NativeId* id = nullptr) {
        ktwin::MemoryTray::IconState s;
        auto ids = mem->tray().Icons();
        EXPECT_EQ(ids.size(), 1u);
        // With no icon the expectation above has already failed; the caller then gets a default
        // state, and id keeps the value it had.
        if (!ids.empty()) {
            mem->tray().State(ids.back(), &s);
            if (id) *id = ids.back();
        }
        return s;
    }
    // Which of the program's icons the tray shows (0 for none of them).
    UINT TrayIconId() {
        // The tray holds only a picture, so the resource is found by comparing pixels. In these
        // tests 128 is shown while idle or previewing, 130 while paused, and 131 and 132 are the
        // two frames of a running recording.
        const auto shown = Tray().big.pixels;
        for (UINT id : {128u, 130u, 131u, 132u})
            if (IconOf(id).pixels == shown) return id;
        return 0;
    }
    // Looks the icon up anew for each click, then pumps messages so that the window has reacted
    // before the caller checks it.
    void ClickTray(ktwin::MouseButton b = ktwin::MouseButton::Left) {
        ktwin::NativeId id = 0;
        Tray(&id);
        mem->tray().Click(id, b);
        Pump();
    }
    // The tray menu as UpdateTrayMenu leaves it: texts and enabled states.
    struct Item {
        std::wstring text;
        bool enabled;
    };
    // Reads the menu as it stands, without updating it, so a test can tell whether the program did
    // that itself. A missing menu gives an empty list.
    std::vector<Item> Menu() {
        std::vector<Item> items;
        CKtMenuEx* menu = dlg->GetTrayMenu();
        if (!menu) return items;
        for (int i = 0; i < menu->GetItemCount(); ++i) {
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_DATA | MIIM_STATE;
            ::GetMenuItemInfoW(menu->GetSafeHmenu(), static_cast<UINT>(i), TRUE, &info);
            // The text is taken from the record attached to the item, which is why MIIM_DATA is
            // requested. An item without a record or text becomes an empty string, as the third
            // entry of the tray menu does.
            auto* rec = reinterpret_cast<tagKtMenuItem*>(info.dwItemData);
            items.push_back({rec && rec->GetText() ? rec->GetText() : L"", !(info.fState & MFS_DISABLED)});
        }
        return items;
    }
    // Forces an update first, for checks of what the menu says rather than of when it changes.
    std::vector<Item> UpdatedMenu() {
        dlg->UpdateTrayMenu();
        return Menu();
    }

    // Zero means that the test added no host window, and TearDown then has nothing to remove.
    ktwin::NativeId host = 0;
};

// Checks only the shape, since the exact time depends on the run. The whole tip must match:
// "00:00:01" passes, "0:00:01" does not.
bool IsTime(const std::wstring& tip) { return std::regex_match(tip, std::wregex(L"\\d\\d:\\d\\d:\\d\\d")); }

TEST_F(MainWindowTray, IconTipAndMenuFollowARecording) {
    OpenMain();
    auto idle = Tray();
    EXPECT_TRUE(idle.visible);
    EXPECT_EQ(idle.tip, L"Capture Ready");
    EXPECT_EQ(TrayIconId(), 128u);
    auto menu = UpdatedMenu();
    // Stops the test here on a wrong size, because the lines below index the entries.
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_EQ(menu[0].text, L"Start");
    EXPECT_FALSE(menu[1].enabled) << "Stop while idle";
    EXPECT_EQ(menu[1].text, L"Stop");
    EXPECT_EQ(menu[2].text, L"");
    EXPECT_EQ(menu[3].text, L"Exit");

    AudioSetup(out / "take.wav");
    Command(D::IDC_START);
    ASSERT_EQ(dlg->GetCaptureState(), D::CAPTURE_RUNNING);
    EXPECT_EQ(TrayIconId(), 128u) << "the icon changes at the first tick";
    Wait(D::BlinkPeriodMs);
    // Either frame may come first, so the one seen is remembered and the next period must show the
    // other: 131 is followed by 132, and 132 by 131.
    const UINT first = TrayIconId();
    EXPECT_TRUE(first == 131u || first == 132u) << first;
    EXPECT_TRUE(IsTime(Tray().tip)) << CString(Tray().tip.c_str()).ToAnsi();
    Wait(D::BlinkPeriodMs);
    EXPECT_EQ(TrayIconId(), first == 131u ? 132u : 131u) << "the two frames alternate";
    menu = UpdatedMenu();
    EXPECT_EQ(menu[0].text, L"Pause\r\tF12");
    EXPECT_TRUE(menu[1].enabled);

    // The Start command also pauses and resumes: sent while running it pauses, sent while paused
    // it resumes.
    Command(D::IDC_START);
    ASSERT_EQ(dlg->GetCaptureState(), D::CAPTURE_PAUSED);
    EXPECT_EQ(TrayIconId(), 130u);
    EXPECT_EQ(Tray().tip, L"Paused");
    Wait(3 * D::BlinkPeriodMs);
    EXPECT_EQ(TrayIconId(), 130u) << "no blinking while paused";
    EXPECT_EQ(UpdatedMenu()[0].text, L"Resume\r\tF11");

    Command(D::IDC_START);
    Wait(D::BlinkPeriodMs);
    EXPECT_NE(TrayIconId(), 130u) << "blinking again within one period";

    Command(D::IDC_STOP);
    EXPECT_EQ(TrayIconId(), 128u);
    EXPECT_EQ(Tray().tip, L"Capture Ready");
    // Waits past further ticks to show that none of them brings a recording frame back after the
    // stop.
    Wait(2 * D::BlinkPeriodMs);
    EXPECT_EQ(TrayIconId(), 128u);
    menu = UpdatedMenu();
    EXPECT_EQ(menu[0].text, L"Start");
    EXPECT_FALSE(menu[1].enabled);

    // A preview: no hint in the menu, and the icon stays idle.
    ClickControl(D::IDC_PREVIEW, CTRLKIND_RADIO);
    // A preview reaches the same CAPTURE_RUNNING state as a recording, so the state alone does not
    // tell them apart; the icon and the missing key hint do.
    Command(D::IDC_START);
    ASSERT_EQ(dlg->GetCaptureState(), D::CAPTURE_RUNNING);
    Wait(2 * D::BlinkPeriodMs);
    EXPECT_EQ(TrayIconId(), 128u);
    EXPECT_EQ(UpdatedMenu()[0].text, L"Pause");
    Command(D::IDC_START);
    EXPECT_EQ(UpdatedMenu()[0].text, L"Resume");
    EXPECT_EQ(TrayIconId(), 128u);
    Command(D::IDC_STOP);
    EXPECT_EQ(Tray().tip, L"Capture Ready");
}

TEST_F(MainWindowTray, HotKeysActOnlyInTheirState) {
    OpenMain();
    AudioSetup(out / "keys.wav");
    // Each row starts in the state the row before it left, so the order matters. A message of 0
    // stands for the Start command. The keys do not toggle: a second pause leaves the capture
    // paused, and resume does nothing while it runs.
    struct Step {
        UINT message;
        int before;
        int after;
    } steps[] = {
        {UM_HOTKEY_PAUSE, D::CAPTURE_IDLE, D::CAPTURE_IDLE},      // F12 while idle
        {UM_HOTKEY_RESUME, D::CAPTURE_IDLE, D::CAPTURE_IDLE},     // F11 while idle
        {0, D::CAPTURE_IDLE, D::CAPTURE_RUNNING},                 // Start
        {UM_HOTKEY_RESUME, D::CAPTURE_RUNNING, D::CAPTURE_RUNNING},
        {UM_HOTKEY_PAUSE, D::CAPTURE_RUNNING, D::CAPTURE_PAUSED},
        {UM_HOTKEY_PAUSE, D::CAPTURE_PAUSED, D::CAPTURE_PAUSED},
        {UM_HOTKEY_RESUME, D::CAPTURE_PAUSED, D::CAPTURE_RUNNING},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.message);
        ASSERT_EQ(dlg->GetCaptureState(), s.before);
        if (s.message)
            dlg->PostMessage(s.message, 0, 0);
        else
            Command(D::IDC_START);
        // PostMessage only queues the message, so it has to be pumped before the state is checked.
        Pump();
        EXPECT_EQ(dlg->GetCaptureState(), s.after);
    }
    // A hot key updates the tray menu at once.
    dlg->PostMessage(UM_HOTKEY_PAUSE, 0, 0);
    Pump();
    // Menu is used here and not UpdatedMenu, which would refresh the texts and hide a missing
    // update.
    EXPECT_EQ(Menu()[0].text, L"Resume\r\tF11");
    EXPECT_EQ(TrayIconId(), 130u);
    Command(D::IDC_STOP);
}

TEST_F(MainWindowTray, LeftClickHidesAndRestoresRightClickMenuCommands) {
    OpenMain();
    ASSERT_TRUE(dlg->IsWindowVisible());
    ClickTray();
    EXPECT_FALSE(dlg->IsWindowVisible());
    ClickTray();
    EXPECT_TRUE(dlg->IsWindowVisible());
    // The minimise button hides the window the same way.
    Command(D::IDC_MINIMIZE);
    EXPECT_FALSE(dlg->IsWindowVisible());
    ClickTray();
    EXPECT_TRUE(dlg->IsWindowVisible());

    // The menu's Stop (second item) ends a recording.
    AudioSetup(out / "menu.wav");
    Command(D::IDC_START);
    ASSERT_EQ(dlg->GetCaptureState(), D::CAPTURE_RUNNING);
    {
        // The first Down selects Start, the second Stop, and Return chooses it. The comma makes
        // each step return true, which marks it as done.
        Script pick({[&] { return mem->Type(VK_DOWN), true; }, [&] { return mem->Type(VK_DOWN), true; },
                     [&] { return mem->Type(VK_RETURN), true; }});
        ClickTray(ktwin::MouseButton::Right);
        EXPECT_TRUE(pick.done());
    }
    Pump();
    EXPECT_EQ(dlg->GetCaptureState(), D::CAPTURE_IDLE);
    EXPECT_EQ(Utf8(dlg->GetLastOutputFile()), out / "menu.wav");
}

TEST_F(MainWindowTray, NothingActsBehindAModalDialog) {
    OpenMain();
    AudioSetup(out / "modal.wav");
    Command(D::IDC_START);
    ASSERT_EQ(dlg->GetCaptureState(), D::CAPTURE_RUNNING);
    bool sawQuestion = false, menuOpened = false;
    int questions = 0;
    {
        // Runs while Command below is still waiting for the answer. It returns false until the
        // question is visible, so nothing is tried too early.
        Script steps({[&] {
                          auto* box = dynamic_cast<CKtMessageDlg*>(
                              CWnd::FromHandlePermanent(::FindWindowW(nullptr, L"Tips")));
                          if (!box || !box->IsWindowVisible()) return false;
                          sawQuestion = box->GetMessageText() == CString(L"Now recording, are you sure you want to exit now?");
                          ++questions;
                          // Behind the question: a tray click, the tray menu, a second Exit.
                          ClickTray();
                          EXPECT_TRUE(dlg->IsWindowVisible()) << "a click does not hide the window behind the question";
                          ktwin::NativeId id = 0;
                          Tray(&id);
                          // Unlike ClickTray, this does not pump. The right click and the posted
                          // Exit are left for the message loop, and the next step looks at the
                          // outcome.
                          mem->tray().Click(id, ktwin::MouseButton::Right);
                          dlg->PostMessage(WM_COMMAND, IDCANCEL, 0);
                          return true;
                      },
                      [&] {
                          // "#32768" is the window class of Windows popup menus. It is looked for
                          // before No is sent, while the question is still open.
                          menuOpened = ::FindWindowW(L"#32768", nullptr) != nullptr;
                          auto* box = dynamic_cast<CKtMessageDlg*>(
                              CWnd::FromHandlePermanent(::FindWindowW(nullptr, L"Tips")));
                          if (box) box->SendMessage(WM_COMMAND, CKtMessageDlg::IDC_NO, 0);
                          return true;
                      }});
        Command(IDCANCEL);
        EXPECT_TRUE(steps.done());
    }
    Pump();
    EXPECT_TRUE(sawQuestion);
    EXPECT_EQ(questions, 1);
    EXPECT_FALSE(menuOpened);
    EXPECT_EQ(dlg->GetCaptureState(), D::CAPTURE_RUNNING) << "No keeps the recording going";
    EXPECT_TRUE(dlg->IsWindowVisible());

    // Once no dialog runs, the tray works again.
    ClickTray();
    EXPECT_FALSE(dlg->IsWindowVisible());
    ClickTray();
    Command(D::IDC_STOP);
}

TEST_F(MainWindowTray, ExitHandsTheLastRecordingToTheHost) {
    host = mem->AddForeignWindow(L"Tellara Studio", RECT{1200, 600, 1500, 800});
    const std::string handover = CKtHandoverFile::Path().ToAnsi();
    ::unlink(handover.c_str());
    OpenMain();
    AudioSetup(out / "one.wav");
    // A first recording is completed so that the handover can be seen to name the second file and
    // not this one.
    Command(D::IDC_START);
    Command(D::IDC_STOP);
    SetText(D::IDC_OUTPUT_FILE, CTRLKIND_EDIT, afx::Utf8ToWide(out / "two.wav"));
    Command(D::IDC_START);
    ASSERT_EQ(dlg->GetCaptureState(), D::CAPTURE_RUNNING);
    // Changed after the start: the path handed over is the one at Stop.
    {
        // Must exist before the command, since the question is asked and answered inside it.
        BoxAnswerer yes(CKtMessageDlg::IDC_YES);
        Command(IDCANCEL);
        EXPECT_EQ(yes.texts, std::vector<std::string>{"Now recording, are you sure you want to exit now?"});
    }
    EXPECT_EQ(dlg->GetCaptureState(), D::CAPTURE_IDLE);
    EXPECT_GT(FileSize(out / "two.wav"), 44);
    EXPECT_GE(mem->ForeignRestores(host), 1);
    auto got = mem->ForeignMessages(host);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, 0x8378u);
    std::ifstream in(handover, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file is read in binary mode and compared whole with the encoding of the second path.
    EXPECT_EQ(bytes, CKtHandoverFile::Encode(CString(out / "two.wav")));
}

TEST_F(MainWindowTray, ExitWithoutAHostWritesNothing) {
    const std::string handover = CKtHandoverFile::Path().ToAnsi();
    ::unlink(handover.c_str());
    OpenMain();
    AudioSetup(out / "a.wav");
    Command(D::IDC_START);
    Command(D::IDC_STOP);
    // Nothing is being recorded any more, so no answer to a question is prepared.
    Command(IDCANCEL);
    EXPECT_FALSE(Exists(handover));
    EXPECT_FALSE(dlg->IsWindowVisible()) << "the window went";
}

TEST_F(MainWindowTray, ExitAfterOnlyAPreviewRaisesTheHostButTellsItNothing) {
    const std::string handover = CKtHandoverFile::Path().ToAnsi();
    ::unlink(handover.c_str());
    host = mem->AddForeignWindow(L"Tellara Studio", RECT{1200, 600, 1500, 800});
    OpenMain();
    AudioSetup(out / "never.wav");
    ClickControl(D::IDC_PREVIEW, CTRLKIND_RADIO);
    Command(D::IDC_START);
    ASSERT_EQ(dlg->GetCaptureState(), D::CAPTURE_RUNNING);
    Command(IDCANCEL);  // a preview is never questioned
    EXPECT_EQ(dlg->GetCaptureState(), D::CAPTURE_IDLE);
    // The host is still brought back, but without a finished recording there is neither a message
    // nor a file for it.
    EXPECT_GE(mem->ForeignRestores(host), 1);
    EXPECT_TRUE(mem->ForeignMessages(host).empty());
    EXPECT_FALSE(Exists(handover));
}

}  // namespace
