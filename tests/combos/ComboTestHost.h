#pragma once
// The owner window of the combo box, button and dialog tests on the
// in-memory backend: a plain top-level that hosts a CKtUIManager the way a
// skinned dialog does (paint, mouse, leave, wheel, activation, size), draws
// owner-drawn menu items with the skinned menu, and records the
// notifications the controls send it. Its pump runs keys through
// AfxPreTranslateMessage like the class library's message loops, so the
// combo box's popup gets its keys.
//
// A Script runs steps from a thread timer inside whatever modal loop runs
// (menus, dialogs), for driving nested loops.

#include "KtButton.h"
#include "KtUIManager.h"
#include "Watchdog.h"

#include "backend/MemoryBackend.h"
#include "mfc/CWnd.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace combotest {

// Fonts 1, 2, 3 and 6 in "Arial", as the shipped skin defines them.
extern const char* const kFontsSkin;

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

ktwin::MemoryBackend& Backend();

class Host {
public:
    // A window of w x h at screen (left, top), shown and active.
    explicit Host(int w = 400, int h = 300, int left = 100, int top = 100);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    HWND hwnd() const { return m_hwnd; }
    CKtUIManager& manager() { return *m_manager; }

    template <class T>
    T* Add(int id, UINT kind, int x, int y, int w, int h, T* control = nullptr) {
        T* c = control ? control : new T();
        m_manager->AddControl(id, c, kind);
        c->Move(x, y, w, h, FALSE);
        return c;
    }

    // Dispatches what is pending (keys through AfxPreTranslateMessage).
    static void Pump();
    // Moves the test clock on, firing timers.
    static void Wait(uint32_t ms);
    // Input at client coordinates of this window, then Pump().
    void MoveTo(int x, int y);
    void Click(int x, int y);
    // Input at screen coordinates.
    static void ClickScreen(int x, int y);
    static void Key(UINT vk);
    // Types text character by character (letters, digits, ".", "/", "_", "-", " ").
    static void TypeText(const std::wstring& text);
    // Screen point of a client point of `hwnd`.
    static POINT Screen(HWND hwnd, int x, int y);

    // What reached the window (WM_COMMAND and the UM_ notifications), in
    // order; Take() empties the list.
    std::vector<Received> Take();
    // The messages of one kind among those taken.
    static std::vector<Received> Only(const std::vector<Received>& all, UINT message);

    static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

private:
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);

    HWND m_hwnd = nullptr;
    std::unique_ptr<CKtUIManager> m_manager;
    std::vector<Received> m_received;
    bool m_tracking = false;
};

// Steps run one per tick of a thread timer (every `periodMs` of the test
// clock) inside whatever message loop runs then. A step returning false is
// tried again at the next tick. One script at a time.
class Script {
public:
    using Step = std::function<bool()>;
    explicit Script(std::vector<Step> steps, UINT periodMs = 20);
    ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;
    bool done() const { return m_next >= m_steps.size(); }

private:
    static void Tick(HWND, UINT, UINT_PTR, DWORD);
    std::vector<Step> m_steps;
    size_t m_next = 0;
    bool m_running = false;
    UINT_PTR m_timer = 0;
    static Script* s_current;
};

// The active top-level window's CWnd object cast to T, or null.
template <class T>
T* ActiveAs() {
    return dynamic_cast<T*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
}

// Writes a w x h PNG filled with 0xAARRGGBB.
void WritePng(const std::string& path, int w, int h, uint32_t argb);

// The visible menu window (class "#32768") on top, or null.
HWND OpenMenu();

}  // namespace combotest
