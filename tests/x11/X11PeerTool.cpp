// A stand-in for another program on the same display, for the cross-process
// tests: it shows a window titled argv[1] and exits with code argv[2] when
// that window receives WM_APP + 888 with wParam 0 and lParam 0 (code + 100
// for other parameters). With argv[3], it first finds the window titled so
// and posts it WM_APP + 888 (wParam 5, lParam -7); it exits with 4 when
// there is no such window. Gives up with 3 after 10 seconds.

#include "Message.h"
#include "Window.h"

#include <cstdlib>
#include <string>

namespace {

constexpr UINT kHandOver = WM_APP + 888;
int g_code = 0;

std::wstring Wide(const char* utf8) {
    // Titles in the tests are ASCII plus a few Latin letters; mbstowcs
    // would depend on the locale, so decode UTF-8 here.
    std::wstring out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        unsigned c = *p++;
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        if (extra) c &= 0x3F >> extra;
        for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i) c = (c << 6) | (*p++ & 0x3F);
        out.push_back(static_cast<wchar_t>(c));
    }
    return out;
}

LRESULT Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == kHandOver) {
        PostQuitMessage(w == 0 && l == 0 ? g_code : g_code + 100);
        return 0;
    }
    if (msg == WM_TIMER) {
        PostQuitMessage(3);
        return 0;
    }
    return DefWindowProcW(h, msg, w, l);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    g_code = std::atoi(argv[2]);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = L"PeerToolWindow";
    RegisterClassW(&wc);
    HWND h = CreateWindowExW(0, L"PeerToolWindow", Wide(argv[1]).c_str(), WS_POPUP | WS_VISIBLE, 1500, 900, 120, 60,
                             nullptr, nullptr, nullptr, nullptr);
    if (!h) return 2;
    if (argc > 3) {
        HWND target = FindWindowW(nullptr, Wide(argv[3]).c_str());
        if (!target) return 4;
        PostMessageW(target, kHandOver, 5, -7);
    }
    SetTimer(h, 1, 10000, nullptr);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    DestroyWindow(h);
    return static_cast<int>(m.wParam);
}
