#pragma once
// The modal loop of TrackPopupMenu: the stack of open menu windows, mouse
// and keyboard handling, placement on the screen. One tracker exists at a
// time, on the UI thread, for the duration of one TrackPopupMenu call.

#include "WinTypes.h"
#include "menu/MenuWindow.h"

#include <memory>
#include <vector>

namespace ktwin {

class MenuTracker {
public:
    MenuTracker(HMENU menu, UINT flags, HWND owner);
    ~MenuTracker();
    MenuTracker(const MenuTracker&) = delete;
    MenuTracker& operator=(const MenuTracker&) = delete;

    // Opens the menu at (x, y) and runs until it closes. Returns the chosen
    // item's id, or 0.
    UINT Run(int x, int y);
    // Ends the loop with nothing chosen.
    void Cancel();

    static MenuTracker* Current() { return s_current; }

private:
    // Pause before hovering opens or closes a submenu, in milliseconds.
    static constexpr UINT kHoverDelayMs = 300;

    bool Open(int level, int item, bool selectFirst);
    void CloseAbove(int level);
    POINT PlaceTop(int x, int y, SIZE s) const;
    POINT PlaceSub(int level, int item, SIZE s) const;
    int LevelAt(POINT screen) const;
    bool IsOurs(HWND h) const;
    bool OpensSubmenu(int level, int item) const;
    bool Choosable(int level, int item) const;
    void Choose(int level, int item);

    void OnMouseMove(POINT pt);
    void OnButtonDown(POINT pt);
    void OnButtonUp(POINT pt, bool right);
    void OnHoverTimer();
    void OnKeyDown(MSG& msg);
    void OnChar(wchar_t ch);
    void StepSelection(int dir, bool fromEnd);
    void ArmHover(int level, int item);
    void DisarmHover();

    HMENU m_menu;
    UINT m_flags;
    HWND m_owner;
    std::vector<std::unique_ptr<MenuWindow>> m_levels;
    bool m_done = false;
    UINT m_result = 0;
    POINT m_startPt;
    bool m_moved = false;       // the pointer has moved since the menu opened
    bool m_pressInside = false; // a button went down over a menu window
    // The hover action waiting for its timer: at m_hoverLevel, item m_hoverItem.
    bool m_hoverArmed = false;
    int m_hoverLevel = -1;
    int m_hoverItem = -1;
    HWND m_timerWnd = nullptr;

    static MenuTracker* s_current;
};

}  // namespace ktwin
