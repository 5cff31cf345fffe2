#pragma once
// One open level of a tracked popup menu: a top-level window of class
// "#32768" showing the items of one HMENU. The object measures the items
// (asking the owner window for owner-drawn ones), lays them out inside a
// 3-pixel frame, draws them (owner-drawn ones through WM_DRAWITEM to the
// owner) and keeps the highlighted item. It is owned by the menu tracker;
// the window points back at it from its first window word until it is
// destroyed. UI thread only.

#include "WinTypes.h"

#include <vector>

namespace ktwin {

class MenuWindow {
public:
    static constexpr int kFrame = 3;  // pixels between the window edge and the items
    static const wchar_t* const kClassName;  // "#32768"

    MenuWindow(HMENU menu, HWND owner);
    ~MenuWindow();  // destroys the window if it still exists
    MenuWindow(const MenuWindow&) = delete;
    MenuWindow& operator=(const MenuWindow&) = delete;

    // Creates the window, hidden and off the screen, at the measured size,
    // and draws it once (WM_PRINT) so that it appears complete.
    bool Create();
    // Places and shows it without activating it, above every other window.
    void ShowAt(int x, int y);

    HWND hwnd() const { return m_hwnd; }
    HMENU menu() const { return m_menu; }
    SIZE size() const { return m_size; }
    int count() const { return static_cast<int>(m_rects.size()); }
    // Item rectangle in window coordinates.
    RECT ItemRect(int i) const { return m_rects[static_cast<size_t>(i)]; }
    // The item under a screen point, or -1.
    int ItemAt(POINT screen) const;
    bool Contains(POINT screen) const;

    int selected() const { return m_selected; }
    // Highlights item `i` (-1: none), redrawing the two items at once.
    void Select(int i);

    // The level below that this one was opened from, and the item there.
    int openerIndex = -1;

private:
    void Measure();
    void DrawItem(HDC dc, int i, UINT action);
    void DrawDefaultItem(HDC dc, int i, const RECT& r, UINT state);
    void DrawFrame(HDC dc);
    void FillBackground(HDC dc);
    static LRESULT WndProc(HWND h, UINT msg, WPARAM w, LPARAM l);
    LRESULT Proc(UINT msg, WPARAM w, LPARAM l);
    static void RegisterClassOnce();

    HMENU m_menu;
    HWND m_owner;
    HWND m_hwnd = nullptr;
    SIZE m_size;
    std::vector<RECT> m_rects;
    int m_selected = -1;
};

}  // namespace ktwin
