// Timers, the queue across threads, modal loops and dialog keys.
#include "WinCoreFixture.h"
#include "Watchdog.h"

#include <atomic>
#include <thread>

using namespace wintest;
using V = std::vector<std::string>;

namespace {
// Runs message loops on the test's own thread and checks what arrives, in which order and with
// which results; timers go by the clock behind mem. A handler set with On sees a message first and
// returns nullopt to pass it on to the default processing. Handlers leave their evidence in locals
// of the test or in g_ticks, which is global because TimerProc is a plain function and can capture
// nothing. As g_ticks outlives a test, it has to be cleared before it is used.
std::vector<std::string> g_ticks;
// Receives the absolute clock value and has no access to t0, so the test rewrites these entries
// afterwards.
void TimerProc(HWND, UINT msg, UINT_PTR id, DWORD time) {
    if (msg == WM_TIMER) g_ticks.push_back("proc" + std::to_string(id) + "@" + std::to_string(time));
}
}  // namespace

TEST_F(WinCoreTest, TimersFireInOrderAgainstTheTestClock) {
    HWND w = Make("w", WS_POPUP, 0, 0, 10, 10);
    uint64_t t0 = mem->NowMs();
    On(w, [&](HWND, UINT m, WPARAM id, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_TIMER) g_ticks.push_back("w" + std::to_string(id) + "@" + std::to_string(mem->NowMs() - t0));
        return std::nullopt;
    });
    g_ticks.clear();
    // Timer 1 falls due at 100, 200, 300, 400 and 500, timer 2 at 250 and 500, timer 3 at 150, 300
    // and 450. Where two fall due together, at 300 and at 500, timer 1 is expected first.
    SetTimer(w, 1, 100, nullptr);
    SetTimer(w, 2, 250, nullptr);
    SetTimer(w, 3, 150, TimerProc);  // goes to the procedure, not the window
    mem->AdvanceClock(500);
    // TIMERPROC times are absolute clock values; turn them relative.
    for (auto& t : g_ticks)
        if (t.rfind("proc", 0) == 0) {
            // With t0 at 1000, "proc3@1150" keeps everything up to the '@' and becomes
            // "proc3@150", the same form as the window's entries.
            auto at = t.find('@');
            t = t.substr(0, at + 1) + std::to_string(std::stoull(t.substr(at + 1)) - t0);
        }
    EXPECT_EQ(g_ticks, (V{"w1@100", "proc3@150", "w1@200", "w2@250", "w1@300", "proc3@300", "w1@400", "proc3@450",
                          "w1@500", "w2@500"}));
    g_ticks.clear();
    KillTimer(w, 1);
    KillTimer(w, 3);
    SetTimer(w, 2, 40, nullptr);  // re-setting replaces the period and restarts it
    // The clock stands at 500, so a period of 40 falls due at 540 and 580; 620 lies beyond the 600
    // reached here.
    mem->AdvanceClock(100);
    EXPECT_EQ(g_ticks, (V{"w2@540", "w2@580"}));
    // A destroyed window's timers die with it.
    DestroyWindow(w);
    // Timers 1 and 3 were killed above, so timer 2 is the one that the window's destruction has to
    // remove.
    uint64_t due;
    EXPECT_FALSE(ktwin::NextTimerDue(&due));
}

TEST_F(WinCoreTest, PostAndSendFromAnotherThreadReachTheUiThread) {
    testsupport::Watchdog dog(20, "cross-thread messages");
    HWND w = Make("w", WS_POPUP, 0, 0, 10, 10);
    std::thread::id uiThread = std::this_thread::get_id();
    std::thread::id handledOn;
    // Installed before the worker starts, so the sent message can't arrive without its handler.
    // Turning 21 into 42 shows that the result travels back to the sending thread.
    On(w, [&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_APP + 2) {
            handledOn = std::this_thread::get_id();
            return static_cast<LRESULT>(wp * 2);
        }
        return std::nullopt;
    });
    std::atomic<LRESULT> sent{0};
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PostMessageW(w, WM_APP + 1, 7, 8);  // wakes a GetMessage that is blocked
        // Blocks the worker until the UI thread has handled the message, so WM_APP + 3 is posted
        // only once the result is stored and the loop can't end before that.
        sent = SendMessageW(w, WM_APP + 2, 21, 0);
        PostMessageW(w, WM_APP + 3, 0, 0);
    });
    MSG msg;
    std::vector<UINT> got;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        got.push_back(msg.message);
        if (msg.message == WM_APP + 1) {
            EXPECT_EQ(msg.hwnd, w);
            EXPECT_EQ(msg.wParam, 7u);
            EXPECT_EQ(msg.lParam, 8);
        }
        DispatchMessageW(&msg);
        if (msg.message == WM_APP + 3) break;
    }
    worker.join();
    // WM_APP + 2 is absent because a sent message goes straight to the window procedure and isn't
    // returned by GetMessageW.
    EXPECT_EQ(got, (std::vector<UINT>{WM_APP + 1, WM_APP + 3}));
    EXPECT_EQ(sent.load(), 42);
    EXPECT_EQ(handledOn, uiThread);
}

TEST_F(WinCoreTest, NestedModalLoopsEndInsideOut) {
    testsupport::Watchdog dog(20, "modal loops");
    HWND owner = Make("owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    HWND outer = Make("outer", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100, owner);
    HWND inner = Make("inner", WS_POPUP | WS_VISIBLE, 20, 20, 50, 50, outer);
    std::vector<std::string> order;
    bool ownerDisabledInside = false;
    bool outerDisabledInside = false;
    HWND activeAfterHide = nullptr;
    // The outer loop's timer starts the inner loop; inside it, the outer
    // loop's end is asked for first, then the inner's, from posted messages.
    On(outer, [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_TIMER) {
            // A timer repeats until killed; killing it first keeps the inner loop from dispatching
            // it again and nesting another loop.
            KillTimer(h, 1);
            ownerDisabledInside = !IsWindowEnabled(owner);
            // Only queued here. The inner loop started next dispatches it, so the outer loop is
            // asked to end while the inner one still runs.
            PostMessageW(inner, WM_APP + 1, 0, 0);
            int r = RunModalLoop(inner);
            order.push_back("inner returned " + std::to_string(r));
        }
        return std::nullopt;
    });
    On(inner, [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_APP + 1) {
            outerDisabledInside = !IsWindowEnabled(outer);
            // The outer RunModalLoop can't return yet, because its timer handler is still waiting
            // inside the inner call. Hence the inner loop returns 2 (IDCANCEL) first and the outer
            // one 1 (IDOK) after it.
            EndModalLoop(outer, IDOK);
            SetTimer(h, 7, 30, nullptr);  // timers keep running in the inner loop
        }
        if (m == WM_TIMER) {
            KillTimer(h, 7);
            order.push_back("inner ending");
            EndModalLoop(h, IDCANCEL);
            // Ending gives the owner back at once, so hiding hands it the activation.
            ShowWindow(h, SW_HIDE);
            activeAfterHide = GetActiveWindow();
        }
        return std::nullopt;
    });
    // Nothing calls AdvanceClock in this test; the timer comes due while RunModalLoop is waiting.
    SetTimer(outer, 1, 50, nullptr);
    int r = RunModalLoop(outer);
    order.push_back("outer returned " + std::to_string(r));
    EXPECT_EQ(order, (V{"inner ending", "inner returned 2", "outer returned 1"}));
    EXPECT_TRUE(ownerDisabledInside);
    EXPECT_TRUE(outerDisabledInside);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_TRUE(IsWindowEnabled(outer));
    EXPECT_EQ(activeAfterHide, outer);
}

TEST_F(WinCoreTest, QuitEndsModalLoopsAndReachesTheOuterLoop) {
    testsupport::Watchdog dog(20, "quit");
    HWND dlg = Make("dlg", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    PostQuitMessage(3);
    // The quit is pending before the loop starts, so the loop gives -1 instead of a value from
    // EndModalLoop. It must leave the quit for its caller: GetMessageW below still returns FALSE,
    // with the exit code 3.
    EXPECT_EQ(RunModalLoop(dlg), -1);
    MSG msg;
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(WinCoreTest, DialogKeysMoveTheFocusAndGiveOkAndCancel) {
    HWND dlg = CreateWindowExW(0, L"#32770", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                               nullptr);
    ASSERT_TRUE(dlg);
    HWND e1 = Make("e1", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 50, 20, dlg, 0, L"Rec", 25);
    Make("plain", WS_CHILD | WS_VISIBLE, 10, 40, 50, 20, dlg);
    HWND off = Make("off", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED, 10, 70, 50, 20, dlg);
    HWND e2 = Make("e2", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 100, 50, 20, dlg, 0, L"Rec", 26);
    (void)off;
    std::vector<WPARAM> commands;
    // The subclass procedure has to be a plain function pointer, so its lambda captures nothing
    // and reaches the local vector and the previous procedure through statics.
    static std::vector<WPARAM>* s_commands;
    s_commands = &commands;
    // Commands reach the dialog; record them through a subclass.
    static WNDPROC dlgProc;
    dlgProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        dlg, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_COMMAND) s_commands->push_back(w);
            return CallWindowProcW(dlgProc, h, m, w, l);
        })));
    // IsDialogMessageW gets each message first. What it takes as a dialog key is neither
    // translated nor dispatched, which is why no WM_CHAR reaches the control.
    auto pump = [&] {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessageW(dlg, &m)) {
                TranslateMessage(&m);
                DispatchMessageW(&m);
            }
    };
    SetFocus(e1);
    pump();
    mem->Type(VK_TAB);
    pump();
    EXPECT_EQ(GetFocus(), e2);  // skips the plain and the disabled child
    mem->Type(VK_TAB);
    pump();
    EXPECT_EQ(GetFocus(), e1);  // wraps
    // Shift stays down around the Tab, so the focus moves backwards; from e1, the first stop, that
    // wraps to e2.
    mem->KeyDown(VK_SHIFT);
    mem->Type(VK_TAB);
    mem->KeyUp(VK_SHIFT);
    pump();
    EXPECT_EQ(GetFocus(), e2);
    mem->Type(VK_RETURN, L"\r");
    mem->Type(VK_ESCAPE, L"\x1b");
    pump();
    SendMessageW(dlg, WM_CLOSE, 0, 0);
    pump();
    // In order: Enter gives IDOK, Esc gives IDCANCEL, and WM_CLOSE gives the second IDCANCEL.
    EXPECT_EQ(commands, (std::vector<WPARAM>{IDOK, IDCANCEL, IDCANCEL}));
    // Enter and Esc typed no characters into the control.
    EXPECT_EQ(Take({WM_CHAR}), V{});
    EXPECT_TRUE(IsWindow(dlg));  // WM_CLOSE of a dialog only cancels
    // The dialog wasn't created through Make, so TearDown doesn't know it and the test destroys it
    // itself.
    DestroyWindow(dlg);
}

TEST_F(WinCoreTest, SleepAdvancesTimeWithoutDispatching) {
    HWND w = Make("w", WS_POPUP, 0, 0, 10, 10);
    SetTimer(w, 1, 10, nullptr);
    DWORD before = GetTickCount();
    // Five periods of 10 pass here, yet the log stays empty until Pump runs the loop.
    Sleep(50);
    EXPECT_EQ(GetTickCount() - before, 50u);
    EXPECT_EQ(Take({WM_TIMER}), V{});
    Pump();
    // Overdue timers fire once, not once per missed period.
    EXPECT_EQ(Take({WM_TIMER}), (V{"w:WM_TIMER"}));
}
