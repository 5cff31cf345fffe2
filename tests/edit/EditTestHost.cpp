/*
 * Gives edit-control tests a host window, simulated input and ways to read the result. The window
 * procedure is a plain callback, so what it sees goes into one file-wide state that the fixture
 * resets around each test. Input helpers queue events on the memory backend and then pump, so
 * notifications are already recorded when they return.
 */
#include "EditTestHost.h"

#include <cwctype>

namespace edittest {

namespace {

HostState g_state;

LRESULT HostProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    // The test's hook sees each message first; returning true swallows it with result 0, so it is
    // not recorded below.
    if (g_state.onMessage && g_state.onMessage(h, msg, w, l)) return 0;
    switch (msg) {
    case WM_COMMAND: g_state.notes.push_back({LOWORD(w), HIWORD(w), reinterpret_cast<HWND>(l)}); return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        g_state.colorQueries.push_back(msg);
        // The query is recorded even without a brush, but then the text colour is left alone.
        if (!g_state.colorBrush) return 0;
        SetTextColor(reinterpret_cast<HDC>(w), g_state.colorText);
        return reinterpret_cast<LRESULT>(g_state.colorBrush);
    default: return DefWindowProcW(h, msg, w, l);
    }
}

}  // namespace

HostState& EditTest::state() { return g_state; }

void EditTest::SetUp() {
    mem = &ktwin::UseMemoryBackend();
    // The static initialiser registers the class once per process, as a second registration of the
    // same name would fail.
    static bool registered = [] {
        WNDCLASSW wc;
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = L"EditTestHost";
        wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        return RegisterClassW(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    // Reset before the window is created, because creation already sends messages to HostProc.
    g_state = HostState();
    host = CreateWindowExW(0, L"EditTestHost", L"host", WS_POPUP | WS_VISIBLE, 100, 100, 400, 200, nullptr, nullptr,
                           nullptr, nullptr);
    ASSERT_TRUE(host);
    Pump();
}

void EditTest::TearDown() {
    ReleaseCapture();
    if (IsWindow(host)) DestroyWindow(host);
    mem->Release(ktwin::MouseButton::Left);
    for (UINT vk : {VK_CONTROL, VK_SHIFT}) mem->KeyUp(vk);
    // Parks the pointer outside the host's area (100,100 to 500,300), so the next test's window
    // does not open beneath it.
    mem->MovePointer(1919, 1079);
    Pump();
    // A brush set by a test is owned by the fixture. It goes only after the last pump, when no
    // colour query can still return it.
    if (g_state.colorBrush) DeleteObject(g_state.colorBrush);
    g_state = HostState();
}

HWND EditTest::MakeEdit(DWORD style, int x, int y, int w, int h, int id, const wchar_t* text) {
    return CreateWindowExW(0, L"EDIT", text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, host,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

std::wstring EditTest::Text(HWND edit) {
    int n = GetWindowTextLengthW(edit);
    // One extra element holds the terminator: "abc" needs 4, then shrinks to the 3 characters
    // copied.
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    s.resize(static_cast<size_t>(GetWindowTextW(edit, s.data(), n + 1)));
    return s;
}

std::pair<int, int> EditTest::Sel(HWND edit) {
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {static_cast<int>(start), static_cast<int>(end)};
}

int EditTest::Count(WORD code, HWND edit) const {
    int n = 0;
    for (const Note& note : g_state.notes)
        if (note.code == code && note.from == edit) ++n;
    return n;
}

void EditTest::Key(UINT vk, const std::wstring& text, bool ctrl, bool shift) {
    if (ctrl) mem->KeyDown(VK_CONTROL);
    if (shift) mem->KeyDown(VK_SHIFT);
    mem->Type(vk, text);
    if (shift) mem->KeyUp(VK_SHIFT);
    if (ctrl) mem->KeyUp(VK_CONTROL);
    Pump();
}

void EditTest::TypeText(const std::wstring& s) {
    for (wchar_t c : s) {
        // ASCII letters and digits use their uppercase code as the key, so 'a' gives 0x41; other
        // characters get key 0 and travel as text only.
        UINT vk = std::iswalnum(c) && c < 0x80 ? static_cast<UINT>(std::towupper(c)) : 0;
        mem->Type(vk, std::wstring(1, c));
    }
    Pump();
}

POINT EditTest::Screen(HWND edit, int x, int y) {
    POINT p{x, y};
    ClientToScreen(edit, &p);
    return p;
}

// Scans only the top client row and returns the first x with exactly this colour, or -1.
int EditTest::CaretX(HWND edit, uint32_t color) const {
    RECT rc;
    GetClientRect(edit, &rc);
    POINT o = Screen(edit, 0, 0);
    for (int x = 0; x < rc.right; ++x)
        if (Px(o.x + x, o.y) == color) return x;
    return -1;
}

int EditTest::TextWidth(const std::wstring& s, HFONT font) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    SIZE size;
    GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &size);
    SelectObject(dc, old);
    DeleteDC(dc);
    return size.cx;
}

}  // namespace edittest
