#pragma once
// Shared bits of the skinned dialog tests on the in-memory backend: a
// fixture with the test clock and input, and scripts that act from a
// timer while a modal loop (DoModal, the caption move loop) runs.

#include "ColorScheme.h"
#include "KtButton.h"
#include "KtDialogBase.h"
#include "Watchdog.h"
#include "backend/MemoryBackend.h"

#include <gtest/gtest.h>

#include <functional>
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

// Steps run one per tick of a thread timer (every `periodMs` of the test
// clock), inside whatever message loop runs then. A step that returns
// false is tried again at the next tick. One script at a time.
class Script {
public:
    using Step = std::function<bool()>;
    explicit Script(std::vector<Step> steps, UINT periodMs = 20) : m_steps(std::move(steps)) {
        s_current = this;
        m_timer = ::SetTimer(nullptr, 0, periodMs, &Script::Tick);
    }
    ~Script() {
        ::KillTimer(nullptr, m_timer);
        s_current = nullptr;
    }
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    bool done() const { return m_next >= m_steps.size(); }

private:
    static void Tick(HWND, UINT, UINT_PTR, DWORD) {
        Script* s = s_current;
        if (!s || s->done() || s->m_running) return;
        s->m_running = true;  // a step may run a nested loop that ticks again
        if (s->m_steps[s->m_next]()) ++s->m_next;
        s->m_running = false;
    }
    std::vector<Step> m_steps;
    size_t m_next = 0;
    bool m_running = false;
    UINT_PTR m_timer = 0;
    static inline Script* s_current = nullptr;
};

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
