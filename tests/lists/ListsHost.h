#pragma once
// A plain top-level window on the in-memory backend hosting a CKtUIManager
// as a skinned dialog does: painting, mouse, leave, wheel, activation and
// size go to the manager, keys pass its PreTranslateMessage in the pump,
// owner-drawn menu items go to the skinned menu. Notifications that reach
// the window (WM_COMMAND and the list messages) are recorded.

#include "KtButton.h"
#include "KtUIManager.h"

#include "Watchdog.h"
#include "backend/MemoryBackend.h"

#include <memory>
#include <vector>

namespace liststest {

// Fonts 1, 2, 3 and 6 in "Arial".
extern const char* const kFontsSkin;

struct Note {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class Host {
public:
    // A window of w x h at screen (left, top), shown and active.
    explicit Host(int w = 500, int h = 400, int left = 100, int top = 100);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    HWND hwnd() const { return m_hwnd; }
    CKtUIManager& manager() { return *m_manager; }
    static ktwin::MemoryBackend& backend();

    // Registers a control made with new and places it.
    template <class T>
    T* Add(T* c, int id, UINT kind, int x, int y, int w, int h) {
        m_manager->AddControl(id, c, kind);
        c->Move(x, y, w, h, FALSE);
        return c;
    }

    void Pump();
    // Input at client coordinates, each followed by Pump().
    void MoveTo(int x, int y);
    void Press();
    void Release();
    void Click(int x, int y);
    void DoubleClick(int x, int y);
    void RightPress(int x, int y);
    void RightRelease();
    // A right click at (x, y) whose menu gets `keys` (queued before it
    // opens, so the menu's own loop reads them).
    void RightClickMenu(int x, int y, const std::vector<UINT>& keys);
    void Key(UINT vk);
    void Type(UINT vk, const std::wstring& text);
    void Wheel(int delta);
    // Moves the test clock on, firing the timers due on the way.
    void Wait(uint32_t ms);
    void PaintNow();
    // The screen pixel at client (x, y) as 0x00RRGGBB.
    uint32_t Pixel(int x, int y);

    // Notifications received since the last call.
    std::vector<Note> Take();
    // Those of one message only.
    std::vector<Note> Take(UINT message);

    static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

private:
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);

    testsupport::Watchdog m_watchdog{60, "lists test"};
    HWND m_hwnd = nullptr;
    std::unique_ptr<CKtUIManager> m_manager;
    std::vector<Note> m_notes;
    bool m_tracking = false;
};

// Keys that choose the n-th item of a menu (separators do not count).
std::vector<UINT> ChooseItem(int n);

// Counts the menu windows created while it lives.
class MenuWatch {
public:
    MenuWatch();
    ~MenuWatch();
    MenuWatch(const MenuWatch&) = delete;
    MenuWatch& operator=(const MenuWatch&) = delete;
    int count() const;

private:
    HHOOK m_hook = nullptr;
};

// A colour as the screen shows it (0x00RRGGBB).
uint32_t Rgb(COLORREF c);

}  // namespace liststest
