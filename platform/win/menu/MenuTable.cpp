/*
 * Maps HMENU values to the menus they name and finds items in them. Create stores a menu in the
 * map under a fresh value; lookups and Destroy resolve that value through the map again, so a
 * stale handle ends as null or false. Submenus are linked only by handle, so searching and
 * destroying resolve them level by level.
 */
#include "menu/MenuTable.h"

#include "menu/Menu.h"

namespace ktwin {

bool MenuItem::separator() const { return (type & MFT_SEPARATOR) != 0; }
// MFS_GRAYED is 0x0003, so either bit alone (MF_GRAYED 1 or MF_DISABLED 2) disables the item.
bool MenuItem::disabled() const { return (state & MFS_GRAYED) != 0; }

MenuTable& MenuTable::Get() {
    static MenuTable* table = new MenuTable();  // lives for the whole process
    return *table;
}

HMENU MenuTable::Create(bool popup) {
    uintptr_t v = m_next;
    m_next += 4;
    auto m = std::make_unique<Menu>();
    m->popup = popup;
    m_menus[v] = std::move(m);
    return FromValue(v);
}

Menu* MenuTable::Find(HMENU h) {
    auto it = m_menus.find(reinterpret_cast<uintptr_t>(h));
    return it == m_menus.end() ? nullptr : it->second.get();
}

bool MenuTable::Destroy(HMENU h) {
    auto it = m_menus.find(reinterpret_cast<uintptr_t>(h));
    if (it == m_menus.end()) return false;
    std::unique_ptr<Menu> m = std::move(it->second);
    // Erased before the recursion, so a menu that contains itself is not found a second time and
    // the recursion ends.
    m_menus.erase(it);
    for (const MenuItem& item : m->items)
        if (item.sub) Destroy(item.sub);  // a submenu already gone is skipped
    return true;
}

MenuItem* MenuTable::FindItem(HMENU h, UINT item, bool byPosition, HMENU* owner, int* pos) {
    Menu* m = Find(h);
    if (!m) return nullptr;
    if (byPosition) {
        if (item >= m->items.size()) return nullptr;
        if (owner) *owner = h;
        if (pos) *pos = static_cast<int>(item);
        // Points into the menu's vector: adding or removing items of that menu invalidates it.
        return &m->items[item];
    }
    return FindById(h, item, 0, owner, pos);
}

MenuItem* MenuTable::FindById(HMENU h, UINT id, int depth, HMENU* owner, int* pos) {
    Menu* m = Find(h);
    if (!m || depth > 32) return nullptr;  // a menu that contains itself stops here
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        if (it.id == id && !it.separator()) {
            if (owner) *owner = h;
            if (pos) *pos = static_cast<int>(i);
            return &it;
        }
        if (it.sub)
            if (MenuItem* found = FindById(it.sub, id, depth + 1, owner, pos)) return found;
    }
    return nullptr;
}

}  // namespace ktwin
