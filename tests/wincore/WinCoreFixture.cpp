/*
 * Gives the window tests a common ground: windows whose procedure logs the messages it gets, and
 * helpers to read that log and to draw. Make creates a window and notes it for destruction, On
 * attaches a handler, and RecordingProc ties them together by logging a message, trying the
 * handler and then falling back to DefWindowProcW. All of this shares the one State behind S(),
 * which outlives a single test. SetUp and TearDown therefore have to bring it back to empty around
 * each test.
 */
#include "WinCoreFixture.h"

#include "gdi/DeviceContext.h"

namespace wintest {

namespace {

struct State {
    std::vector<Rec> log;
    std::map<HWND, std::string> names;
    std::map<HWND, Handler> handlers;
    std::vector<HWND> made;
};

State& S() {
    static State s;
    return s;
}

LRESULT RecordingProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    State& s = S();
    // WM_NCCREATE carries the creation parameter, which Make sets to the window's name. The cast
    // relies on that: a window of these classes must pass a char string or null.
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
        if (cs->lpCreateParams) s.names[h] = static_cast<const char*>(cs->lpCreateParams);
    }
    // Logged before the handler runs, so messages that a handler consumes are recorded too, in the
    // order in which they came in.
    s.log.push_back({h, msg, w, l});
    auto it = s.handlers.find(h);
    if (it != s.handlers.end() && it->second) {
        Handler copy = it->second;  // the handler may replace itself
        // A value from the handler is the final result; nullopt lets the message go on to
        // DefWindowProcW.
        if (auto r = copy(h, msg, w, l)) return *r;
    }
    // Only the handler is dropped. The name stays until TearDown, so that Take can still label the
    // last messages of a destroyed window.
    if (msg == WM_NCDESTROY) {
        s.handlers.erase(h);
    }
    return DefWindowProcW(h, msg, w, l);
}

// SetUp calls this for each test, but the classes last for the whole process.
void RegisterOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASSW wc;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = L"Rec";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassW(&wc);
    // The second class differs only in its name and in CS_DBLCLKS, without which a window gets no
    // WM_LBUTTONDBLCLK.
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = L"RecDbl";
    RegisterClassW(&wc);
}

}  // namespace

std::string MsgName(UINT m) {
    static const std::map<UINT, const char*> names = {
        {WM_NCCREATE, "WM_NCCREATE"},
        {WM_CREATE, "WM_CREATE"},
        {WM_DESTROY, "WM_DESTROY"},
        {WM_NCDESTROY, "WM_NCDESTROY"},
        {WM_MOVE, "WM_MOVE"},
        {WM_SIZE, "WM_SIZE"},
        {WM_ACTIVATE, "WM_ACTIVATE"},
        {WM_SETFOCUS, "WM_SETFOCUS"},
        {WM_KILLFOCUS, "WM_KILLFOCUS"},
        {WM_ENABLE, "WM_ENABLE"},
        {WM_PAINT, "WM_PAINT"},
        {WM_NCPAINT, "WM_NCPAINT"},
        {WM_ERASEBKGND, "WM_ERASEBKGND"},
        {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
        {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
        {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
        {WM_SETCURSOR, "WM_SETCURSOR"},
        {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
        {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
        {WM_MOUSELEAVE, "WM_MOUSELEAVE"},
        {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
        {WM_LBUTTONUP, "WM_LBUTTONUP"},
        {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
        {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
        {WM_RBUTTONUP, "WM_RBUTTONUP"},
        {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
        {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
        {WM_KEYDOWN, "WM_KEYDOWN"},
        {WM_KEYUP, "WM_KEYUP"},
        {WM_CHAR, "WM_CHAR"},
        {WM_TIMER, "WM_TIMER"},
        {WM_COMMAND, "WM_COMMAND"},
        {WM_CLOSE, "WM_CLOSE"},
        {WM_GETDLGCODE, "WM_GETDLGCODE"},
    };
    auto it = names.find(m);
    if (it != names.end()) return it->second;
    // Messages outside the table appear as at least four hex digits, so WM_APP + 1 becomes
    // "0x8001".
    char buf[32];
    snprintf(buf, sizeof buf, "0x%04X", m);
    return buf;
}

void WinCoreTest::SetUp() {
    // The backend has to be chosen first, as the steps below already work on it.
    mem = &ktwin::UseMemoryBackend();
    RegisterOnce();
    mem->SetIdleAdvance(true);
    Pump();
    Clear();
}

void WinCoreTest::TearDown() {
    State& s = S();
    ClipCursor(nullptr);
    ReleaseCapture();
    // A window may be gone already, destroyed by the test or along with its parent or owner, hence
    // the IsWindow check.
    for (HWND h : s.made)
        if (IsWindow(h)) DestroyWindow(h);
    s.made.clear();
    // Leave the pointer and buttons at rest for the next test.
    mem->Release(ktwin::MouseButton::Left);
    mem->Release(ktwin::MouseButton::Right);
    mem->MovePointer(1919, 1079);
    // Handles what the destruction and the pointer changes have queued, before handlers, names and
    // log are emptied.
    Pump();
    s.handlers.clear();
    s.names.clear();
    Clear();
}

HWND WinCoreTest::Make(const char* name, DWORD style, int x, int y, int w, int h, HWND parent, DWORD ex,
                       const wchar_t* cls, int id) {
    // The name travels as the creation parameter and is copied while CreateWindowExW runs, so it
    // needs to live no longer than this call. The menu argument carries the child id.
    HWND hwnd = CreateWindowExW(ex, cls, nullptr, style, x, y, w, h, parent,
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr,
                                const_cast<char*>(name));
    S().made.push_back(hwnd);
    return hwnd;
}

// Replaces an earlier handler of the window. Messages sent during creation are already past, since
// the handle is known only after Make.
void WinCoreTest::On(HWND h, Handler handler) { S().handlers[h] = std::move(handler); }

// Returns "name:message" entries, limited to the given messages; an empty set means all. The whole
// log is cleared, including what the filter left out, so a second call sees only newer messages.
std::vector<std::string> WinCoreTest::Take(const std::set<UINT>& only) {
    std::vector<std::string> out;
    for (const Rec& r : S().log) {
        if (!only.empty() && !only.count(r.msg)) continue;
        auto n = S().names.find(r.hwnd);
        out.push_back((n == S().names.end() ? std::string("?") : n->second) + ":" + MsgName(r.msg));
    }
    S().log.clear();
    return out;
}

// Like Take without a filter, but hands out the raw records with their parameters.
std::vector<Rec> WinCoreTest::TakeRecs() {
    std::vector<Rec> out;
    out.swap(S().log);
    return out;
}

void WinCoreTest::Clear() { S().log.clear(); }

// Paints the whole window in one colour, with channels from 0 to 1, outside WM_PAINT. The cairo
// context ends with the inner block, before ReleaseDC gives the DC back.
void WinCoreTest::Fill(HWND h, double r, double g, double b) {
    HDC dc = GetDC(h);
    {
        CairoPtr cr = dc->NewCairo();
        cairo_set_source_rgb(cr.get(), r, g, b);
        cairo_paint(cr.get());
    }
    ReleaseDC(h, dc);
}

}  // namespace wintest
