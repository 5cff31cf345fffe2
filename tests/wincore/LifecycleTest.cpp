// Window life, placement, activation, subclassing, hooks and windows of
// other processes.
#include "WinCoreFixture.h"

#include <thread>

using namespace wintest;
using V = std::vector<std::string>;

// Checks which messages windows get and what state they report as they are created, shown, moved,
// activated, disabled, subclassed, minimised and destroyed, and how windows of other processes,
// the taskbar and outside window manager actions appear through the same API. Messages sent by a
// call such as ShowWindow can be read as soon as it returns, while paints, posts and injected
// clicks need Pump first. Take hands out what was recorded since the previous reading, so
// consecutive checks describe separate steps. The calls on mem play the outside world: the user,
// another process or the window manager.
TEST_F(WinCoreTest, CreateShowMoveDestroyMessageSequence) {
    HWND w = Make("w", WS_POPUP, 10, 20, 300, 200);
    ASSERT_TRUE(w);
    // A window created hidden gets its size before its position, the reverse of the MoveWindow
    // order below, and no activation or focus message.
    EXPECT_EQ(Take(), (V{"w:WM_NCCREATE", "w:WM_CREATE", "w:WM_SIZE", "w:WM_MOVE"}));
    EXPECT_FALSE(IsWindowVisible(w));

    ShowWindow(w, SW_SHOW);
    // Nothing was pumped, so these were sent from inside ShowWindow. Painting is still
    // outstanding.
    EXPECT_EQ(Take(), (V{"w:WM_SHOWWINDOW", "w:WM_ACTIVATE", "w:WM_SETFOCUS"}));
    EXPECT_EQ(GetActiveWindow(), w);
    EXPECT_EQ(GetFocus(), w);
    // Painting comes from the queue once it is empty; first show erases.
    Pump();
    EXPECT_EQ(Take(), (V{"w:WM_PAINT", "w:WM_NCPAINT", "w:WM_ERASEBKGND"}));

    MoveWindow(w, 50, 60, 320, 210, TRUE);
    EXPECT_EQ(Take({WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
              (V{"w:WM_WINDOWPOSCHANGING", "w:WM_WINDOWPOSCHANGED", "w:WM_MOVE", "w:WM_SIZE"}));
    RECT r;
    GetWindowRect(w, &r);
    // Right and bottom are origin plus size: 50 + 320 = 370 and 60 + 210 = 270.
    EXPECT_EQ(r, (RECT{50, 60, 370, 270}));
    GetClientRect(w, &r);
    // This popup has no frame, so its client area is as large as the window.
    EXPECT_EQ(r, (RECT{0, 0, 320, 210}));
    // A move alone sends WM_MOVE but no WM_SIZE.
    SetWindowPos(w, nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(Take({WM_MOVE, WM_SIZE}), (V{"w:WM_MOVE"}));

    HWND c = Make("c", WS_CHILD | WS_VISIBLE, 1, 1, 10, 10, w);
    Pump();
    Clear();
    EXPECT_TRUE(DestroyWindow(w));
    // Activation and focus go first, while the window still exists. WM_DESTROY then runs from
    // parent to child and WM_NCDESTROY from child to parent, so a parent outlives its children.
    EXPECT_EQ(Take({WM_ACTIVATE, WM_KILLFOCUS, WM_DESTROY, WM_NCDESTROY}),
              (V{"w:WM_ACTIVATE", "w:WM_KILLFOCUS", "w:WM_DESTROY", "c:WM_DESTROY", "c:WM_NCDESTROY",
                 "w:WM_NCDESTROY"}));
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(IsWindow(c));
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(WinCoreTest, CreationCanBeRefusedAndVisibleStyleShowsAtOnce) {
    // WM_CREATE returning -1 destroys the window and CreateWindowEx fails.
    WNDCLASSW wc;
    wc.lpszClassName = L"Refuses";
    // Everything except WM_CREATE goes to the default procedure, so creation gets past WM_NCCREATE
    // and fails at the intended step.
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        return m == WM_CREATE ? -1 : DefWindowProcW(h, m, w, l);
    };
    RegisterClassW(&wc);
    EXPECT_EQ(CreateWindowExW(0, L"Refuses", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);

    HWND w = Make("w", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(GetActiveWindow(), w);
    // For a child window, 42 is the control ID, which GetDlgItem searches for and GWLP_ID returns.
    HWND c = Make("c", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 5, 10, 10, w, 0, L"Rec", 42);
    EXPECT_EQ(GetDlgItem(w, 42), c);
    EXPECT_EQ(GetParent(c), w);
    EXPECT_EQ(GetWindowLongPtrW(c, GWLP_ID), 42);
    wchar_t cls[4];
    // The size counts the terminator, so four characters are just enough for "Rec". The result, 3,
    // leaves the terminator out.
    EXPECT_EQ(GetClassNameW(c, cls, 4), 3);
    EXPECT_STREQ(cls, L"Rec");
    // The class name is cut to the buffer.
    EXPECT_EQ(GetClassNameW(c, cls, 3), 2);
    EXPECT_STREQ(cls, L"Re");
}

TEST_F(WinCoreTest, ShowWithoutActivationKeepsTheActiveWindowAndItsFocus) {
    HWND main = Make("main", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
    HWND edit = Make("edit", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, main);
    SetFocus(edit);
    // The tip is owned by main, while the label and the shadow are unowned topmost windows.
    // Neither relation may draw the activation away.
    HWND tip = Make("tip", WS_POPUP, 0, 0, 0, 0, main, WS_EX_TOOLWINDOW);
    HWND label = Make("label", WS_POPUP, 0, 0, 0, 0, nullptr, WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
    HWND shadow = Make("shadow", WS_POPUP, 0, 0, 0, 0, nullptr, WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
    Pump();
    Clear();

    ShowWindow(tip, SW_SHOWNOACTIVATE);
    ShowWindow(label, SW_SHOWNA);
    // The third way to show a window quietly: SWP_SHOWWINDOW would activate it without
    // SWP_NOACTIVATE.
    SetWindowPos(shadow, HWND_TOPMOST, 10, 10, 50, 50, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    MoveWindow(tip, 20, 20, 60, 40, TRUE);
    Pump();
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(GetFocus(), edit);
    // The earlier records were cleared, so an empty list also rules out a brief loss of activation
    // that was then undone.
    EXPECT_EQ(Take({WM_ACTIVATE, WM_KILLFOCUS, WM_SETFOCUS}), V{});
    EXPECT_TRUE(IsWindowVisible(tip) && IsWindowVisible(label) && IsWindowVisible(shadow));

    // An activating show (the drop-down) does take the activation.
    HWND popup = Make("popup", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 50, 50, main, WS_EX_TOOLWINDOW);
    Clear();
    ShowWindow(popup, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), popup);
    // The window losing activation hears of it first, then the one gaining it, and only then does
    // the old focus window lose the focus.
    EXPECT_EQ(Take({WM_ACTIVATE, WM_KILLFOCUS}), (V{"main:WM_ACTIVATE", "popup:WM_ACTIVATE", "edit:WM_KILLFOCUS"}));
    // Hiding it gives the activation back to its owner.
    ShowWindow(popup, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), main);
}

TEST_F(WinCoreTest, ClicksActivateUnlessTheWindowNeverActivates) {
    HWND a = Make("a", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND b = Make("b", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
    HWND never = Make("n", WS_POPUP, 400, 0, 100, 100, nullptr, WS_EX_NOACTIVATE);
    ShowWindow(never, SW_SHOWNA);
    Pump();
    // b was the last window shown with activation, and SW_SHOWNA left that alone. The click on a
    // proves something only from this starting point.
    ASSERT_EQ(GetActiveWindow(), b);
    mem->Click(50, 50);
    Pump();
    EXPECT_EQ(GetActiveWindow(), a);
    // This point lies inside the non-activating window, which spans 400 to 500, so a must stay
    // active.
    mem->Click(450, 50);
    Pump();
    EXPECT_EQ(GetActiveWindow(), a);
    // A click outside every window of ours deactivates (the drop-down closes on this).
    Clear();
    mem->Click(1000, 900);
    Pump();
    EXPECT_EQ(GetActiveWindow(), nullptr);
    auto recs = TakeRecs();
    // The checks below index the first record, so an empty list has to stop the test here.
    ASSERT_FALSE(recs.empty());
    EXPECT_EQ(recs[0].hwnd, a);
    EXPECT_EQ(recs[0].msg, static_cast<UINT>(WM_ACTIVATE));
    // The low word of wParam holds the activation state. The high word carries the minimised flag
    // and is left out of the comparison.
    EXPECT_EQ(LOWORD(recs[0].w), WA_INACTIVE);
}

TEST_F(WinCoreTest, DisabledWindowGetsNoInputAndLosesFocus) {
    HWND w = Make("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND c = Make("c", WS_CHILD | WS_VISIBLE, 10, 10, 30, 30, w);
    SetFocus(c);
    Clear();
    // The return value tells whether the window was disabled before the call, so FALSE is the
    // expected answer and not a failure.
    EXPECT_FALSE(EnableWindow(c, FALSE));  // it was enabled
    // The focus is dropped, not handed on to the parent.
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_FALSE(IsWindowEnabled(c));
    // A click on a disabled child lands on its parent.
    mem->Click(20, 20);
    Pump();
    EXPECT_EQ(Take({WM_LBUTTONDOWN}), (V{"w:WM_LBUTTONDOWN"}));
    EnableWindow(w, FALSE);
    mem->Click(60, 60);
    mem->Type(VK_RETURN);
    Pump();
    // WM_SYSKEYDOWN is in the list because Windows delivers a key that finds no focus window to
    // the active window under that message.
    EXPECT_EQ(Take({WM_LBUTTONDOWN, WM_KEYDOWN, WM_SYSKEYDOWN}), V{});
}

TEST_F(WinCoreTest, SubclassingAndTheCallWndProcHookSeeSentMessages) {
    HWND w = Make("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    // Window and hook procedures are plain function pointers, so their lambdas cannot capture
    // anything and share state through statics. Statics survive a repeated run in the same
    // process, hence the clearing below.
    static WNDPROC previous;
    static std::vector<UINT> seenBySubclass;
    static std::vector<std::pair<HWND, UINT>> seenByHook;
    static HHOOK hook;
    seenBySubclass.clear();
    seenByHook.clear();
    // The call returns the procedure it replaces, which the new one must call so that messages
    // still reach the recording class. The unary plus turns the lambda into a function pointer, as
    // the cast requires.
    previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            seenBySubclass.push_back(m);
            return CallWindowProcW(previous, h, m, wp, lp);
        })));
    ASSERT_TRUE(previous);
    hook = SetWindowsHookExW(
        WH_CALLWNDPROC,
        [](int code, WPARAM wp, LPARAM lp) -> LRESULT {
            if (code == HC_ACTION) {
                auto* cwp = reinterpret_cast<CWPSTRUCT*>(lp);
                seenByHook.push_back({cwp->hwnd, cwp->message});
            }
            // Passing the call on keeps any other hooks in the chain working.
            return CallNextHookEx(hook, code, wp, lp);
        },
        nullptr, GetCurrentThreadId());
    ASSERT_TRUE(hook);

    SendMessageW(w, WM_APP + 5, 0, 0);
    // Provides a message sent from within an API call, so the hook is checked on more than
    // explicit SendMessage calls.
    MoveWindow(w, 10, 10, 100, 100, TRUE);
    UnhookWindowsHookEx(hook);
    // Sent after the hook is removed: the subclass must still see it, the hook must not.
    SendMessageW(w, WM_APP + 6, 0, 0);

    EXPECT_NE(std::find(seenByHook.begin(), seenByHook.end(), std::make_pair(w, UINT(WM_APP + 5))), seenByHook.end());
    EXPECT_NE(std::find(seenByHook.begin(), seenByHook.end(), std::make_pair(w, UINT(WM_MOVE))), seenByHook.end());
    EXPECT_EQ(std::find(seenByHook.begin(), seenByHook.end(), std::make_pair(w, UINT(WM_APP + 6))), seenByHook.end());
    // The subclass saw everything and passed it on to the recording class.
    EXPECT_NE(std::find(seenBySubclass.begin(), seenBySubclass.end(), UINT(WM_APP + 6)), seenBySubclass.end());
    // WM_APP is 0x8000, so adding 5 and 6 gives the two values, which the recorder prints in
    // hexadecimal.
    EXPECT_EQ(Take({WM_APP + 5, WM_APP + 6}), (V{"w:0x8005", "w:0x8006"}));
}

TEST_F(WinCoreTest, TextAndWindowWords) {
    HWND w = Make("w", WS_POPUP, 0, 0, 10, 10);
    SetWindowTextW(w, L"Orvalo");
    wchar_t buf[16];
    EXPECT_EQ(GetWindowTextLengthW(w), 6);
    EXPECT_EQ(GetWindowTextW(w, buf, 16), 6);
    EXPECT_STREQ(buf, L"Orvalo");
    // Room for four characters means three letters plus the terminator, and the returned length is
    // that of the shortened text.
    EXPECT_EQ(GetWindowTextW(w, buf, 4), 3);
    EXPECT_STREQ(buf, L"Orv");
    SetWindowLongPtrW(w, GWLP_USERDATA, 1234);
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_USERDATA), 1234);
    // The style is replaced as a whole, so the current bits are read and kept while one is added.
    SetWindowLongPtrW(w, GWL_STYLE, GetWindowLongPtrW(w, GWL_STYLE) | WS_CLIPCHILDREN);
    EXPECT_TRUE(GetWindowLongPtrW(w, GWL_STYLE) & WS_CLIPCHILDREN);
    EXPECT_EQ(FindWindowW(nullptr, L"Orvalo"), w);
}

TEST_F(WinCoreTest, WindowsOfOtherProcessesAreFoundPostedToAndRestored) {
    ktwin::NativeId host = mem->AddForeignWindow(L"Tellara Studio");
    HWND h = FindWindowW(nullptr, L"Tellara Studio");
    ASSERT_TRUE(h);
    EXPECT_TRUE(IsWindow(h));
    EXPECT_TRUE(PostMessageW(h, WM_APP + 888, 0, 0));
    ShowWindow(h, SW_RESTORE);
    SetForegroundWindow(h);
    auto msgs = mem->ForeignMessages(host);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].message, static_cast<UINT>(WM_APP + 888));
    // ShowWindow with SW_RESTORE and SetForegroundWindow each count as one restore request.
    // Neither shows up among the messages, where only the post is found.
    EXPECT_EQ(mem->ForeignRestores(host), 2);
    EXPECT_EQ(FindWindowW(nullptr, L"No such title"), nullptr);
    mem->RemoveForeignWindow(host);
    EXPECT_FALSE(IsWindow(h));

    // Our own hidden window, restored and posted to the way a second
    // instance does it: it becomes visible and gets the message.
    HWND mine = Make("mine", WS_POPUP, 10, 10, 100, 100);
    SetWindowTextW(mine, L"Orvalo");
    // Showing and hiding leaves a window that has been on screen once and is now hidden but still
    // exists, which the title search below must still find.
    ShowWindow(mine, SW_SHOW);
    ShowWindow(mine, SW_HIDE);
    ASSERT_FALSE(IsWindowVisible(mine));
    ktwin::NativeId id = mem->FindWindowByTitle(L"Orvalo");
    ASSERT_NE(id, 0u);
    mem->RestoreAndActivate(id);
    // The post comes from outside and waits in the queue until Pump delivers it. The negative
    // lParam checks that the sign survives the trip.
    mem->ExternalPost(id, WM_APP + 1, 5, -7);
    Pump();
    EXPECT_TRUE(IsWindowVisible(mine));
    EXPECT_EQ(GetActiveWindow(), mine);
    auto recs = TakeRecs();
    auto it = std::find_if(recs.begin(), recs.end(), [](const Rec& r) { return r.msg == WM_APP + 1; });
    // The iterator is dereferenced next, so a missing message must stop the test.
    ASSERT_NE(it, recs.end());
    EXPECT_EQ(it->w, 5u);
    EXPECT_EQ(it->l, -7);
}

TEST_F(WinCoreTest, TaskbarAndScreenMetrics) {
    mem->SetWorkArea(RECT{0, 0, 1920, 1040});
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    // The height is what the work area leaves free of the screen: 1080 - 1040 = 40.
    EXPECT_EQ(GetTaskbarHeight(), 40);
    HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
    ASSERT_TRUE(tray);
    RECT r;
    ASSERT_TRUE(GetWindowRect(tray, &r));
    EXPECT_EQ(r.bottom - r.top, 40);
    EXPECT_TRUE(IsWindowVisible(tray));
    // A work area as tall as the screen leaves no room for a taskbar, so the height drops to 0 and
    // the tray window reports itself hidden.
    mem->SetWorkArea(RECT{0, 0, 1920, 1080});
    EXPECT_EQ(GetTaskbarHeight(), 0);
    EXPECT_FALSE(IsWindowVisible(tray));
}

TEST_F(WinCoreTest, WindowManagerChangesAreFollowed) {
    HWND w = Make("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    // The backend knows windows by its own identifiers, not by HWND. This looks up the surface
    // under a point inside w, and zero means there is none.
    ktwin::NativeId id = mem->SurfaceAt(50, 50);
    ASSERT_NE(id, 0u);
    Pump();
    Clear();
    mem->ExternalMove(id, RECT{30, 40, 130, 140});
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r, (RECT{30, 40, 130, 140}));
    // The new rectangle is still 100 by 100, so only the move is reported. It is there without a
    // Pump, as are the state changes below.
    EXPECT_EQ(Take({WM_MOVE, WM_SIZE}), (V{"w:WM_MOVE"}));
    mem->ExternalState(id, ktwin::WindowState::Iconic);
    EXPECT_TRUE(IsIconic(w));
    mem->ExternalState(id, ktwin::WindowState::Hidden);
    EXPECT_FALSE(IsWindowVisible(w));
    mem->ExternalClose(id);
    // Unlike the moves and state changes above, the close request is checked only after pumping.
    Pump();
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(WinCoreTest, MinimiseAndRestoreFromIconicOrHidden) {
    HWND w = Make("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    SendMessageW(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);  // default handling minimises
    EXPECT_TRUE(IsIconic(w));
    // Minimised and hidden are separate states: an iconic window still counts as visible.
    EXPECT_TRUE(IsWindowVisible(w));
    // No other window exists that could take over the activation.
    EXPECT_EQ(GetActiveWindow(), nullptr);
    ShowWindow(w, SW_RESTORE);
    EXPECT_FALSE(IsIconic(w));
    EXPECT_EQ(GetActiveWindow(), w);
    ShowWindow(w, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    Clear();
    ShowWindow(w, SW_RESTORE);  // a hidden window comes back and is activated
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(GetActiveWindow(), w);
    EXPECT_EQ(Take({WM_SHOWWINDOW, WM_ACTIVATE}), (V{"w:WM_SHOWWINDOW", "w:WM_ACTIVATE"}));
}

TEST_F(WinCoreTest, DestroyedHandlesStayDeadWhenNewWindowsReuseTheirMemory) {
    // Handles of destroyed windows: a top-level, its child and a DC taken
    // before the destruction and released after it.
    HWND old = Make("old", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40);
    HWND oldChild = Make("oldChild", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, old);
    // The DC is kept past its window's destruction on purpose and released only after many new
    // windows exist.
    HDC lateDc = GetDC(old);
    ASSERT_TRUE(lateDc);
    ASSERT_TRUE(DestroyWindow(old));
    std::vector<HWND> fresh;
    // Creating 400 windows makes it likely that freed memory is used again, which is when an old
    // handle could be mistaken for a new window's.
    for (int i = 0; i < 200; ++i) {
        fresh.push_back(Make("new", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40));
        fresh.push_back(Make("newChild", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, fresh.back()));
    }
    for (HWND h : fresh) {
        EXPECT_NE(h, old);
        EXPECT_NE(h, oldChild);
    }
    Pump();
    Clear();
    // A dead handle must be refused by every call tried here: the post, show and DC calls report
    // failure, and the send returns 0 without reaching a procedure.
    for (HWND dead : {old, oldChild}) {
        EXPECT_FALSE(IsWindow(dead));
        EXPECT_FALSE(PostMessageW(dead, WM_APP + 1, 0, 0));
        EXPECT_EQ(SendMessageW(dead, WM_APP + 2, 0, 0), 0);
        EXPECT_EQ(GetDC(dead), nullptr);
        EXPECT_FALSE(ShowWindow(dead, SW_HIDE));
    }
    // The same refusals for a post from another thread (the hot-key
    // library's and the engine's way in).
    BOOL postedFromWorker = TRUE;
    std::thread worker([&] { postedFromWorker = PostMessageW(old, WM_APP + 3, 0, 0); });
    // Joining first makes the worker's result safe to read without a lock.
    worker.join();
    EXPECT_FALSE(postedFromWorker);
    // The late DC's release hook finds its window gone and presents nothing
    // (it used to present the picture of whichever window reused the address).
    ReleaseDC(old, lateDc);
    Pump();
    // None of the three messages may have strayed to a new window that took over the old one's
    // memory.
    EXPECT_EQ(Take({WM_APP + 1, WM_APP + 2, WM_APP + 3}), V{});
    // Releasing the old DC must not have harmed any of the new windows.
    for (HWND h : fresh) EXPECT_TRUE(IsWindow(h));
    // Destroying the new windows frees their slots again without touching
    // anything else.
    for (HWND h : fresh)
        if (IsWindow(h)) DestroyWindow(h);
    // In the loop above each top-level comes before its child and takes the child down with it, so
    // the IsWindow test skips handles that are already gone.
    EXPECT_FALSE(IsWindow(fresh.front()));
}
