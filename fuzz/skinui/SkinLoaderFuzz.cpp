// Fuzz target for the skin layout file reader. Each input is loaded as a
// skin by a fresh UI manager of a window on the in-memory screen; the
// window is then painted, the mouse is moved and pressed over it, the
// focus is walked with Tab, and the manager is destroyed (its controls and,
// as the last manager, the font table with it). Looks for crashes, leaks
// and hangs; also checks that the font table is empty afterwards.

#include "KtButton.h"
#include "KtUIManager.h"

#include "Windows.h"
#include "backend/MemoryBackend.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

HWND Owner() {
    static HWND owner = [] {
        ktwin::UseMemoryBackend();
        WNDCLASSW wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"KtSkinFuzzOwner";
        RegisterClassW(&wc);
        HWND h = CreateWindowExW(0, L"KtSkinFuzzOwner", L"fuzz", WS_POPUP, 10, 10, 160, 120, nullptr, nullptr,
                                 nullptr, nullptr);
        ShowWindow(h, SW_SHOW);
        return h;
    }();
    return owner;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HWND owner = Owner();
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        CKtUIManager manager;
        manager.LoadSkinText(owner, text.c_str());
        manager.Paint();
        const UINT messages[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                 WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSELEAVE};
        POINT points[] = {{5, 5}, {40, 30}, {150, 100}, {-99, -99}};
        for (POINT& p : points)
            for (UINT m : messages) manager.RelayMouseMessage(m, &p);
        for (int i = 0; i < manager.GetControlCount() + 1; ++i) manager.FocusNextControl();
        manager.RelayMouseWheel(0, -120, 20, 20);
        manager.RelayActivate(WA_INACTIVE);
        manager.OnOwnerResized();
        manager.Paint();
        for (int id = -2; id < 8; ++id) CKtUIManager::FindFont(id);
        ReleaseCapture();
    }
    ktwin::PumpPendingMessages();  // the posted commands and notifications
    if (CKtUIManager::GetFontCount() != 0 || CKtUIManager::GetManagerCount() != 0) std::abort();
    return 0;
}
