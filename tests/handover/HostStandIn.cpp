// A stand-in for the host editor in the hand-over tests: a window titled
// "Tellara Studio" in a process of its own. For every message of WM_APP or
// above that reaches it, it appends one line to the log file (argv[1]):
//   <message> <wParam> <lParam> <hex bytes of the hand-over file | missing>
// reading the hand-over file (argv[2]) at the moment the message arrives,
// as the host would. With --hidden the window starts unmapped (the host
// behind the recorder). Ends on SIGTERM, or by itself after 120 seconds.

#include "Windows.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

const char* g_log = nullptr;
const char* g_handover = nullptr;

std::string HandoverHex() {
    std::ifstream in(g_handover, std::ios::binary);
    if (!in) return "missing";
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string hex;
    char two[3];
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    return hex.empty() ? "empty" : hex;
}

LRESULT Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg >= WM_APP) {
        if (FILE* f = std::fopen(g_log, "a")) {
            std::fprintf(f, "%u %lu %ld %s\n", msg, static_cast<unsigned long>(w), static_cast<long>(l),
                         HandoverHex().c_str());
            std::fclose(f);
        }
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
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s LOG HANDOVER-FILE [--hidden]\n", argv[0]);
        return 2;
    }
    g_log = argv[1];
    g_handover = argv[2];
    bool hidden = argc > 3 && std::strcmp(argv[3], "--hidden") == 0;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = L"HostStandIn";
    RegisterClassW(&wc);
    HWND h = CreateWindowExW(0, L"HostStandIn", L"Tellara Studio", WS_POPUP | (hidden ? 0u : static_cast<DWORD>(WS_VISIBLE)), 1300, 700,
                             300, 200, nullptr, nullptr, nullptr, nullptr);
    if (!h) return 2;
    // Tells the test the window exists.
    if (FILE* f = std::fopen(g_log, "a")) {
        std::fprintf(f, "ready\n");
        std::fclose(f);
    }
    SetTimer(h, 1, 120000, nullptr);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    DestroyWindow(h);
    return static_cast<int>(m.wParam);
}
