/*
 * Helpers for the list tests: a key sequence that picks a menu item, a colour in the screen's byte
 * order, and a hook on the current thread that counts menu windows as they are created.
 */
#include "ListsHost.h"

#include <gtest/gtest.h>

namespace liststest {

uint32_t Rgb(COLORREF c) {
    // A COLORREF keeps red in its low byte: RGB(1, 2, 3) is 0x030201 and comes out as 0x010203.
    return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

std::vector<UINT> ChooseItem(int n) {
    // Home selects the first item, so n = 2 gives Home, Down, Down, Return.
    std::vector<UINT> keys{VK_HOME};
    for (int i = 0; i < n; ++i) keys.push_back(VK_DOWN);
    keys.push_back(VK_RETURN);
    return keys;
}

namespace {
int s_menuWindows = 0;
HHOOK s_watchHook = nullptr;

LRESULT WatchProc(int code, WPARAM w, LPARAM l) {
    auto* cwp = reinterpret_cast<CWPSTRUCT*>(l);
    if (code == HC_ACTION && cwp->message == WM_CREATE) {
        wchar_t cls[16] = {};
        GetClassNameW(cwp->hwnd, cls, 16);
        // "#32768" is the system's window class for menus.
        if (std::wstring(cls) == L"#32768") ++s_menuWindows;
    }
    return CallNextHookEx(s_watchHook, code, w, l);
}
}  // namespace

MenuWatch::MenuWatch() {
    // One at a time: the shared procedure passes calls on through the last hook.
    EXPECT_EQ(s_watchHook, nullptr) << "a MenuWatch is alive already";
    s_menuWindows = 0;
    m_hook = SetWindowsHookExW(WH_CALLWNDPROC, &WatchProc, nullptr, GetCurrentThreadId());
    s_watchHook = m_hook;
}

MenuWatch::~MenuWatch() {
    UnhookWindowsHookEx(m_hook);
    s_watchHook = nullptr;
}

int MenuWatch::count() const { return s_menuWindows; }

}  // namespace liststest
