#pragma once
// The owner window of the skin framework's tests on the in-memory backend: a
// plain top-level that hosts a CKtUIManager the way a skinned dialog does.
// Painting, mouse, leave, wheel, activation and size go to the manager,
// owner-drawn menu items go to the skinned menu, and the notifications the
// controls send their owner (WM_COMMAND and the UM_ messages) are recorded.
//
// Keys reach the controls before dispatch as in the program's loops: through
// the managers' PreTranslateMessage (only the active owner's manager takes
// them), or, for tests of controls that open windows of the class library
// (the combo box's popup, dialogs), through AfxPreTranslateMessage.
//
// Input and pumping are static: they act on the one in-memory desktop, so
// code inside a modal loop can drive it without a host at hand. UI thread only.

#include "KtButton.h"
#include "KtUIManager.h"
#include "Watchdog.h"

#include "backend/MemoryBackend.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// Fonts 1, 2, 3 and 6 in "Arial", as the shipped skin defines them.
extern const char* const kFontsSkin;

// A message the owner received.
struct OwnerNote {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class SkinnedOwner {
public:
    enum class KeyRoute { Manager, ClassLibrary };
    struct Options {
        int width = 400, height = 300;
        int left = 100, top = 100;  // screen position
        bool fonts = true;          // the manager reads kFontsSkin; else it only gets its owner
        KeyRoute keys = KeyRoute::Manager;
        // The test clock moves on whenever a loop waits (for modal loops
        // driven by timers); otherwise only Wait() moves it.
        bool idleAdvance = false;
    };

    // The window, shown and active, with its manager.
    explicit SkinnedOwner(const Options& options);
    ~SkinnedOwner();
    SkinnedOwner(const SkinnedOwner&) = delete;
    SkinnedOwner& operator=(const SkinnedOwner&) = delete;

    HWND hwnd() const { return m_hwnd; }
    CKtUIManager& manager() { return *m_manager; }
    static ktwin::MemoryBackend& Backend();

    // Registers a control made here (the manager owns it) and places it.
    template <class T>
    T* Add(int id, UINT kind, int x, int y, int w, int h, const wchar_t* text = nullptr) {
        T* c = Add(new T(), id, kind, x, y, w, h);
        if (text) c->SetText(text, FALSE);
        return c;
    }
    // The same for a control made by the caller with new, or made here when null.
    template <class T>
    T* Add(int id, UINT kind, int x, int y, int w, int h, T* control) {
        return Add(control ? control : new T(), id, kind, x, y, w, h);
    }
    template <class T>
    T* Add(T* control, int id, UINT kind, int x, int y, int w, int h) {
        m_manager->AddControl(id, control, kind);
        control->Move(x, y, w, h, FALSE);
        return control;
    }

    // Dispatches everything pending, keys through the chosen route first.
    static void Pump();
    // Moves the test clock on, firing the timers that fall due.
    static void Wait(uint32_t ms);

    // Input at client coordinates of this window, each followed by Pump().
    void MoveTo(int x, int y);
    void Click(int x, int y);
    void DoubleClick(int x, int y);
    void RightPress(int x, int y);
    // A right click at (x, y) whose menu gets `keys` (queued before it
    // opens, so the menu's own loop reads them).
    void RightClickMenu(int x, int y, const std::vector<UINT>& keys);
    // Input where the pointer is / at screen coordinates.
    static void Press();
    static void Release();
    static void RightRelease();
    static void ClickScreen(int x, int y);
    static void Wheel(int delta);
    static void Key(UINT vk);
    // One key with the text it types.
    static void Type(UINT vk, const std::wstring& text);
    // Types text character by character (letters, digits, ".", "/", "_", "-", " ").
    static void TypeText(const std::wstring& text);
    // Screen point of a client point of `hwnd`.
    static POINT Screen(HWND hwnd, int x, int y);

    // Paints the window now (the manager's full repaint).
    void PaintNow();
    // The screen pixel at client (x, y): 0xAARRGGBB, and 0x00RRGGBB.
    uint32_t ScreenPixel(int x, int y);
    uint32_t Pixel(int x, int y) { return ScreenPixel(x, y) & 0xFFFFFF; }

    // What reached the window, in order, after a Pump(); empties the list.
    std::vector<OwnerNote> Take();
    // Only the messages of one kind.
    std::vector<OwnerNote> Take(UINT message) { return Only(Take(), message); }
    static std::vector<OwnerNote> Only(const std::vector<OwnerNote>& all, UINT message);
    // The WM_COMMAND identifiers (low words) received, emptying the list;
    // each must be a plain command (no notification code, no sender).
    std::vector<int> Commands();

    int paintBackgroundCalls = 0;  // UM_PAINTBACKGROUND requests received

private:
    static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);

    Watchdog m_watchdog{60, "skinned owner test"};
    HWND m_hwnd = nullptr;
    std::unique_ptr<CKtUIManager> m_manager;
    std::vector<OwnerNote> m_received;
    bool m_tracking = false;
};

// Writes a w x h PNG filled with 0xAARRGGBB.
void WriteSolidPng(const std::string& path, int w, int h, uint32_t argb);

}  // namespace testsupport
