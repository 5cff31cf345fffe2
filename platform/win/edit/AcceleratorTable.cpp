/*
 * Turns a matching key message into a WM_COMMAND sent to a window. A created table is a copied
 * list registered in one map under its own address; translation looks the handle up there and
 * takes the first matching entry.
 */
#include "edit/AcceleratorTable.h"

#include "Input.h"
#include "Message.h"
#include "Window.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// Live tables by handle (the address of the entry list), so a stale or
// foreign handle is refused instead of read.
std::unordered_map<HACCEL, std::unique_ptr<std::vector<ACCEL>>>& Tables() {
    static auto* tables = new std::unordered_map<HACCEL, std::unique_ptr<std::vector<ACCEL>>>();
    return *tables;
}

bool Down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

bool Matches(const ACCEL& a, const MSG& m) {
    if (a.fVirt & FVIRTKEY) {
        if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) return false;
        if ((m.wParam & 0xFF) != (a.key & 0xFF)) return false;
        // Each modifier must equal the entry's flag both ways: an entry with only FCONTROL matches
        // Ctrl+C but not Ctrl+Shift+C.
        return Down(VK_SHIFT) == ((a.fVirt & FSHIFT) != 0) && Down(VK_CONTROL) == ((a.fVirt & FCONTROL) != 0) &&
               Down(VK_MENU) == ((a.fVirt & FALT) != 0);
    }
    if (m.message != WM_CHAR && m.message != WM_SYSCHAR) return false;
    // Character entries are case-sensitive: 'a' does not match 'A'. FSHIFT and FCONTROL play no
    // part here.
    if (m.wParam != a.key) return false;
    return ((a.fVirt & FALT) != 0) == (m.message == WM_SYSCHAR);
}

}  // namespace

HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count) {
    if (!entries || count <= 0) return nullptr;
    auto list = std::make_unique<std::vector<ACCEL>>(entries, entries + count);
    // Moving the owning pointer leaves the list where it is, so this address stays valid as the
    // handle.
    HACCEL h = list.get();
    Tables().emplace(h, std::move(list));
    return h;
}

BOOL DestroyAcceleratorTable(HACCEL table) { return Tables().erase(table) ? TRUE : FALSE; }

int TranslateAcceleratorW(HWND hwnd, HACCEL table, MSG* msg) {
    if (!msg || !IsWindow(hwnd)) return 0;
    auto it = Tables().find(table);
    if (it == Tables().end()) return 0;
    for (const ACCEL& a : *it->second) {
        if (!Matches(a, *msg)) continue;
        // The handler may destroy the table, so the loop must not go on after this call.
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}
