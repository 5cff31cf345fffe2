/*
 * Runs popup menus against a scripted user and records what happens. SetUp creates the owner
 * window and installs a hook; TrackWith then starts a timer that plays the steps while the
 * tracking call blocks in its own message loop. Meanwhile the owner's window procedure logs
 * messages and answers measure and draw requests, and the hook collects new windows. All of them
 * meet in one static State, which SetUp and TearDown reset, and the accessors read from it.
 */
#include "MenuFixture.h"

#include "gdi/Gdi.h"

#include <algorithm>
#include <cwctype>

namespace menutest {

namespace {

struct State {
    std::vector<UINT> ownerLog;
    std::vector<Drawn> drawn;
    std::vector<HWND> menus;
    std::vector<HWND> created;
    void (*measure)(MEASUREITEMSTRUCT*) = nullptr;
    void (*draw)(DRAWITEMSTRUCT*) = nullptr;
    std::vector<std::function<void()>> steps;
    size_t next = 0;
    HHOOK hook = nullptr;
};

// The window, hook and timer procedures are plain functions without a fixture pointer, so they
// reach the shared state through this single instance.
State& S() {
    static State s;
    return s;
}

LRESULT OwnerProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    State& s = S();
    // Logged before any handling, so messages that go on to DefWindowProcW are recorded too.
    s.ownerLog.push_back(msg);
    if (msg == WM_MEASUREITEM && s.measure) {
        s.measure(reinterpret_cast<MEASUREITEMSTRUCT*>(l));
        return TRUE;
    }
    if (msg == WM_DRAWITEM && s.draw) {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        s.drawn.push_back({dis->itemID, dis->itemState, dis->rcItem});
        s.draw(dis);
        return TRUE;
    }
    if (msg == WM_MEASUREITEM) {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
        mis->itemWidth = kItemW;
        mis->itemHeight = mis->itemID == 0 ? kSepH : kItemH;
        return TRUE;
    }
    if (msg == WM_DRAWITEM) {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        s.drawn.push_back({dis->itemID, dis->itemState, dis->rcItem});
        HBRUSH br = CreateSolidBrush((dis->itemState & ODS_SELECTED) ? kLit : kPlain);
        FillRect(dis->hDC, &dis->rcItem, br);
        DeleteObject(br);
        return TRUE;
    }
    return DefWindowProcW(h, msg, w, l);
}

// The handle is taken at WM_CREATE, so a window stays listed even if it is gone by the time
// tracking ends. Menu windows are told apart by their system class name, "#32768".
LRESULT CollectHook(int code, WPARAM w, LPARAM l) {
    auto* cwp = reinterpret_cast<CWPSTRUCT*>(l);
    if (code == HC_ACTION && cwp->message == WM_CREATE) {
        S().created.push_back(cwp->hwnd);
        wchar_t cls[16] = {};
        GetClassNameW(cwp->hwnd, cls, 16);
        if (std::wstring(cls) == L"#32768") S().menus.push_back(cwp->hwnd);
    }
    return CallNextHookEx(S().hook, code, w, l);
}

void ScriptProc(HWND, UINT, UINT_PTR, DWORD) {
    State& s = S();
    if (s.next < s.steps.size()) {
        // The index moves on and the step is copied before the call, so a step that pumps messages
        // and lets the timer fire again runs the next step, not itself.
        auto step = s.steps[s.next++];
        step();
    }
}

}  // namespace

void MenuTest::SetUp() {
    watchdog = std::make_unique<testsupport::Watchdog>(30, "menu test");
    mem = &ktwin::UseMemoryBackend();
    mem->SetIdleAdvance(true);
    // The window class outlives each test, and registering the same name twice would fail.
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc;
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = L"MenuOwner";
        RegisterClassW(&wc);
        registered = true;
    }
    owner = CreateWindowExW(0, L"MenuOwner", L"owner", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr,
                            nullptr, nullptr);
    ASSERT_TRUE(owner);
    ASSERT_EQ(GetActiveWindow(), owner);
    ktwin::PumpPendingMessages();
    // Resetting after the pump drops the owner's creation messages from the log. The hook comes
    // last because the reset would wipe its handle.
    S() = State();
    S().hook = SetWindowsHookExW(WH_CALLWNDPROC, CollectHook, nullptr, GetCurrentThreadId());
}

void MenuTest::TearDown() {
    // The hook handle lives in the state, so it must be used before the reset below clears it.
    UnhookWindowsHookEx(S().hook);
    if (IsWindow(owner)) DestroyWindow(owner);
    mem->Release(ktwin::MouseButton::Left);
    mem->Release(ktwin::MouseButton::Right);
    mem->MovePointer(1919, 1079);
    ktwin::PumpPendingMessages();
    S() = State();
    watchdog.reset();
}

// With the default 100 ms period, three steps run at about 100, 200 and 300 ms. Window lists start
// empty on each call, but the owner log and draw records carry on until taken.
UINT MenuTest::TrackWith(const std::function<UINT()>& track, std::vector<std::function<void()>> steps,
                         UINT periodMs) {
    S().steps = std::move(steps);
    S().next = 0;
    S().menus.clear();
    S().created.clear();
    if (!S().steps.empty()) SetTimer(owner, 0x5C, periodMs, ScriptProc);
    UINT r = track();
    KillTimer(owner, 0x5C);
    return r;
}

UINT MenuTest::Track(HMENU menu, int x, int y, std::vector<std::function<void()>> steps, UINT flags) {
    return TrackWith([&] { return static_cast<UINT>(TrackPopupMenu(menu, flags, x, y, 0, owner, nullptr)); },
                     std::move(steps));
}

void MenuTest::Keys(std::initializer_list<UINT> vks) {
    for (UINT vk : vks) mem->Type(vk);
}

// The key code comes from the uppercase letter and the text keeps its case: 'o' gives key 0x4F
// with "o".
void MenuTest::Char(wchar_t ch) { mem->Type(static_cast<UINT>(std::towupper(ch)), std::wstring(1, ch)); }

std::vector<HWND> MenuTest::MenuWindows() const { return S().menus; }
std::vector<HWND> MenuTest::CreatedWindows() const { return S().created; }

void MenuTest::ForwardItems(void (*measure)(MEASUREITEMSTRUCT*), void (*draw)(DRAWITEMSTRUCT*)) {
    S().measure = measure;
    S().draw = draw;
}

std::vector<HWND> MenuTest::OpenMenuWindows() const {
    std::vector<HWND> out;
    for (HWND h : S().menus)
        if (IsWindow(h) && IsWindowVisible(h)) out.push_back(h);
    return out;
}

std::vector<UINT> MenuTest::OwnerMessages() {
    std::vector<UINT> out;
    out.swap(S().ownerLog);
    return out;
}

std::vector<Drawn> MenuTest::TakeDrawn() {
    std::vector<Drawn> out;
    out.swap(S().drawn);
    return out;
}

// Index i counts separators as well. For origin (100, 100), i = 2 and seps = 1, x is 100 + 3 + 60
// = 163 and y is 100 + 3 + 20 + 6 + 10 = 139.
POINT MenuTest::ItemPoint(POINT origin, int i, int seps) {
    POINT p;
    p.x = origin.x + 3 + kItemW / 2;
    p.y = origin.y + 3 + (i - seps) * kItemH + seps * kSepH + kItemH / 2;
    return p;
}

}  // namespace menutest
