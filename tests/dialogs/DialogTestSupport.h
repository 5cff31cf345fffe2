#pragma once
// Shared bits of the skinned dialog tests on the in-memory backend: a
// fixture with the test clock and input, and scripts that act from a
// timer while a modal loop (DoModal, the caption move loop) runs.

#include "ColorScheme.h"
#include "KtButton.h"
#include "KtDialogBase.h"
#include "TimerScript.h"
#include "Watchdog.h"
#include "backend/MemoryBackend.h"

#include <gtest/gtest.h>

#include <vector>

namespace dlgtest {

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        mem = &ktwin::UseMemoryBackend();
        mem->SetIdleAdvance(true);
        mem->MovePointer(0, 0);
        ResetColorScheme();
        Pump();
    }
    void TearDown() override {
        Pump();
        ResetColorScheme();
    }

    // Dispatches everything that is due now; the clock stays.
    static void Pump() {
        while (ktwin::PumpPendingMessages() > 0) {
        }
    }
    // Moves the clock on by `ms`, firing the timers that fall due.
    void Wait(uint32_t ms) {
        mem->AdvanceClock(ms);
        Pump();
    }
    // Moves the clock on in small steps until the dialog's fade-in has
    // ended (fully opaque); false when it has not within 5 s of test time.
    bool WaitOpaque(const CKtDialogBase& dlg) {
        for (int ms = 0; dlg.GetAlpha() < 255; ms += 10) {
            if (ms >= 5000) return false;
            Wait(10);
        }
        return true;
    }
    // Client point of `hwnd` in screen coordinates.
    static POINT Screen(HWND hwnd, int x, int y) {
        POINT p{x, y};
        ::ClientToScreen(hwnd, &p);
        return p;
    }
    void ClickClient(HWND hwnd, int x, int y) {
        const POINT p = Screen(hwnd, x, y);
        mem->Click(p.x, p.y);
    }
    // 0xAARRGGBB of the composed screen at a client point of `hwnd`.
    uint32_t Pixel(HWND hwnd, int x, int y) {
        const POINT p = Screen(hwnd, x, y);
        return mem->Pixel(p.x, p.y);
    }
    // The constant opacity the window system holds for the window.
    int SurfaceOpacity(HWND hwnd) {
        RECT r;
        ::GetWindowRect(hwnd, &r);
        ktwin::MemoryBackend::SurfaceState s;
        if (!mem->State(mem->SurfaceAt((r.left + r.right) / 2, (r.top + r.bottom) / 2), &s)) return -1;
        return s.opacity;
    }
    // The opacity set with SetWindowAlpha; -1 when the window is not layered.
    static int LayeredAlpha(HWND hwnd) {
        if (!(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED)) return -1;
        BYTE alpha = 0;
        DWORD flags = 0;
        COLORREF key = 0;
        if (!::GetLayeredWindowAttributes(hwnd, &key, &alpha, &flags) || !(flags & LWA_ALPHA)) return -1;
        return alpha;
    }

    ktwin::MemoryBackend* mem = nullptr;
    testsupport::Watchdog dog{30, "dialog test"};
};

// Steps run from a timer inside whatever modal loop runs then.
using Script = testsupport::TimerScript;

// A skinned dialog that records the commands it receives.
class CRecordingDlg : public CKtDialogBase {
public:
    explicit CRecordingDlg(CWnd* parent = nullptr) : CKtDialogBase(parent) {}
    std::vector<int> commands;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        commands.push_back(LOWORD(static_cast<uintptr_t>(wParam)));
        return CKtDialogBase::OnCommand(wParam, lParam);
    }
};

// The rectangle of a control, or an empty one when it is missing.
inline RECT ControlRect(CKtUIManager* ui, int id, UINT kind) {
    RECT r{0, 0, 0, 0};
    if (ui)
        if (CKtButton* c = ui->FindControl(id, kind)) c->GetRect(&r);
    return r;
}

}  // namespace dlgtest
