#pragma once
// The menus behind HMENU handles. A handle is a small integer naming an
// entry of this table; it is never dereferenced, and a destroyed menu's
// handle is never given out again, so a stale handle simply stops being a
// menu. UI thread only.

#include "WinTypes.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ktwin {

struct MenuItem {
    UINT type = 0;    // MFT_OWNERDRAW | MFT_SEPARATOR bits
    UINT state = 0;   // MFS_GRAYED | MFS_CHECKED | MFS_HILITE | MFS_DEFAULT bits
    UINT id = 0;      // command id; a submenu's handle value for a popup item
    HMENU sub = nullptr;
    ULONG_PTR data = 0;
    std::wstring text;  // the menu string

    bool separator() const;
    bool disabled() const;
    // Enabled, not a separator: the keyboard may land on it.
    bool selectable() const { return !separator() && !disabled(); }
};

struct Menu {
    bool popup = true;
    std::vector<MenuItem> items;
};

class MenuTable {
public:
    static MenuTable& Get();

    HMENU Create(bool popup);
    Menu* Find(HMENU h);
    // Frees the menu and the submenus of its items (recursively).
    bool Destroy(HMENU h);

    // The item at a position, or the first item with that command id in
    // the menu or its submenus (depth first). `owner` receives the menu
    // that holds it.
    MenuItem* FindItem(HMENU h, UINT item, bool byPosition, HMENU* owner = nullptr, int* pos = nullptr);

    static UINT HandleValue(HMENU h) { return static_cast<UINT>(reinterpret_cast<uintptr_t>(h)); }
    static HMENU FromValue(uintptr_t v) { return reinterpret_cast<HMENU>(v); }

private:
    MenuTable() = default;
    MenuItem* FindById(HMENU h, UINT id, int depth, HMENU* owner, int* pos);

    std::unordered_map<uintptr_t, std::unique_ptr<Menu>> m_menus;
    uintptr_t m_next = 0x00100000;  // above any command id
};

}  // namespace ktwin
