#include "ListsHost.h"

#include "KtMenuEx.h"

#include <gtest/gtest.h>

namespace liststest {

const char* const kFontsSkin =
    "<skin>"
    "<font id=\"1\" size=\"12\"><name>Arial</name></font>"
    "<font id=\"2\" size=\"13\" bold=\"1\"><name>Arial</name></font>"
    "<font id=\"3\" size=\"12\"><name>Arial</name></font>"
    "<font id=\"6\" size=\"13\"><name>Arial</name></font>"
    "</skin>";

namespace {
const wchar_t* const kClassName = L"KtListsTestHost";

void RegisterHostClass() {
    static bool done = false;
    if (done) return;
    WNDCLASSW wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &Host::WindowProc;
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc);
    done = true;
}

bool Recorded(UINT msg) {
    switch (msg) {
    case WM_COMMAND:
    case UM_LISTBOXDBLCLK:
    case UM_LISTBOXSELCHANGE:
    case UM_LISTBOXMENUOPEN:
    case UM_LISTCTRLCELLCHANGED:
    case UM_LISTCTRLMENUCMD:
    case UM_LISTCTRLSELCHANGE:
        return true;
    default:
        return false;
    }
}
}  // namespace

uint32_t Rgb(COLORREF c) {
    return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

ktwin::MemoryBackend& Host::backend() {
    static ktwin::MemoryBackend& b = ktwin::UseMemoryBackend();
    return b;
}

Host::Host(int w, int h, int left, int top) {
    backend().MovePointer(0, 0);
    RegisterHostClass();
    m_manager = std::make_unique<CKtUIManager>();
    m_hwnd = CreateWindowExW(0, kClassName, L"host", WS_POPUP, left, top, w, h, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ShowWindow(m_hwnd, SW_SHOW);
    SetActiveWindow(m_hwnd);
    m_manager->LoadSkinText(m_hwnd, kFontsSkin);
    Pump();
    m_notes.clear();
}

Host::~Host() {
    backend().Release(ktwin::MouseButton::Left);
    backend().Release(ktwin::MouseButton::Right);
    if (IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
    m_manager.reset();
    ktwin::PumpPendingMessages();
}

LRESULT Host::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* host = reinterpret_cast<Host*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!host || !host->m_manager) return DefWindowProcW(hwnd, msg, wParam, lParam);
    return host->Handle(msg, wParam, lParam);
}

LRESULT Host::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (Recorded(msg)) {
        m_notes.push_back(Note{msg, wParam, lParam});
        return 0;
    }
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(m_hwnd, &ps);
        EndPaint(m_hwnd, &ps);
        m_manager->Paint();
        return 0;
    }
    case WM_ERASEBKGND:
        return TRUE;
    case WM_MOUSEMOVE:
        if (!m_tracking) {
            TRACKMOUSEEVENT tme;
            tme.dwFlags = TME_LEAVE;
            tme.hwndTrack = m_hwnd;
            tme.dwHoverTime = 1;
            m_tracking = TrackMouseEvent(&tme) != FALSE;
        }
        m_manager->RelayMouseMessage(msg, &pt);
        return 0;
    case WM_MOUSELEAVE: {
        m_tracking = false;
        POINT away{-99, -99};
        m_manager->RelayMouseMessage(WM_MOUSELEAVE, &away);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        m_manager->RelayMouseMessage(msg, &pt);
        return 0;
    case WM_MOUSEWHEEL:
        if (m_manager->RelayMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), pt.x, pt.y))
            return 0;
        break;
    case WM_ACTIVATE:
        m_manager->RelayActivate(LOWORD(wParam));
        break;
    case WM_SIZE:
        m_manager->OnOwnerResized();
        break;
    case WM_MEASUREITEM:
        KtMenuMeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_DRAWITEM:
        KtMenuDrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    default:
        break;
    }
    return DefWindowProcW(m_hwnd, msg, wParam, lParam);
}

void Host::Pump() {
    // Routing input during one empty peek may post more (the leave
    // notification), so stop only after two empty peeks in a row.
    MSG m;
    for (int empty = 0; empty < 2;) {
        if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            ++empty;
            continue;
        }
        empty = 0;
        if (m.message == WM_QUIT) break;
        if (m_manager && m_manager->PreTranslateMessage(&m)) continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

void Host::MoveTo(int x, int y) {
    POINT p{x, y};
    ClientToScreen(m_hwnd, &p);
    backend().MovePointer(p.x, p.y);
    Pump();
}

void Host::Press() {
    backend().Press();
    Pump();
}

void Host::Release() {
    backend().Release();
    Pump();
}

void Host::Click(int x, int y) {
    MoveTo(x, y);
    Press();
    Release();
}

void Host::DoubleClick(int x, int y) {
    Click(x, y);
    Click(x, y);
}

void Host::RightPress(int x, int y) {
    MoveTo(x, y);
    backend().Press(ktwin::MouseButton::Right);
    Pump();
}

void Host::RightRelease() {
    backend().Release(ktwin::MouseButton::Right);
    Pump();
}

void Host::RightClickMenu(int x, int y, const std::vector<UINT>& keys) {
    RightPress(x, y);
    backend().Release(ktwin::MouseButton::Right);
    for (UINT vk : keys) backend().Type(vk);
    Pump();
}

void Host::Key(UINT vk) {
    backend().KeyDown(vk);
    Pump();
    backend().KeyUp(vk);
    Pump();
}

void Host::Type(UINT vk, const std::wstring& text) {
    backend().Type(vk, text);
    Pump();
}

void Host::Wheel(int delta) {
    backend().Wheel(delta);
    Pump();
}

void Host::Wait(uint32_t ms) {
    backend().AdvanceClock(ms);
    Pump();
}

void Host::PaintNow() { m_manager->Paint(); }

uint32_t Host::Pixel(int x, int y) {
    POINT p{x, y};
    ClientToScreen(m_hwnd, &p);
    return backend().Pixel(p.x, p.y) & 0xFFFFFF;
}

std::vector<Note> Host::Take() {
    Pump();
    std::vector<Note> out;
    out.swap(m_notes);
    return out;
}

std::vector<Note> Host::Take(UINT message) {
    std::vector<Note> out;
    for (const Note& n : Take())
        if (n.message == message) out.push_back(n);
    return out;
}

std::vector<UINT> ChooseItem(int n) {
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
