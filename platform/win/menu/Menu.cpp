// Menu handles and items: creation, appending, queries and state changes.
#include "menu/Menu.h"

#include "Process.h"
#include "menu/MenuTable.h"

#include <algorithm>
#include <cstring>

using ktwin::Menu;
using ktwin::MenuItem;
using ktwin::MenuTable;

namespace {

constexpr DWORD kErrorInvalidMenuHandle = 1401;
constexpr DWORD kErrorMenuItemNotFound = 1456;

// Records the error for a bad handle. Functions that ask MenuTable directly leave the last error
// alone.
Menu* FindMenu(HMENU h) {
    Menu* m = MenuTable::Get().Find(h);
    if (!m) SetLastError(kErrorInvalidMenuHandle);
    return m;
}

// The menu is checked first, so a bad handle is reported as such and not as a missing item. The
// pointer leads into the menu's own items; do not keep it across an insertion or removal.
MenuItem* FindItem(HMENU menu, UINT item, bool byPosition) {
    if (!FindMenu(menu)) return nullptr;
    MenuItem* it = MenuTable::Get().FindItem(menu, item, byPosition);
    if (!it) SetLastError(kErrorMenuItemNotFound);
    return it;
}

// MF_* flags of AppendMenu/InsertMenu into an item.
bool ItemFromFlags(UINT flags, UINT_PTR idNewItem, LPCWSTR newItem, MenuItem* out) {
    // Built in a local, so *out stays untouched when the submenu check fails.
    MenuItem it;
    if (flags & MF_SEPARATOR) {
        it.type = MFT_SEPARATOR;
    } else if (flags & MF_OWNERDRAW) {
        it.type = MFT_OWNERDRAW;
        // For owner-drawn items newItem is the caller's own value, kept as data and not read as a
        // string.
        it.data = reinterpret_cast<ULONG_PTR>(newItem);
    } else if (newItem) {
        it.text = newItem;
    }
    if (flags & MF_POPUP) {
        // With MF_POPUP the id argument carries a submenu handle, which must already exist. Its
        // value then doubles as the item's id.
        HMENU sub = MenuTable::FromValue(idNewItem);
        if (!MenuTable::Get().Find(sub)) return false;
        it.sub = sub;
        it.id = MenuTable::HandleValue(sub);
    } else {
        it.id = static_cast<UINT>(idNewItem);
    }
    // These two flags are stored with the bits they arrive in; checked and highlighted are
    // translated below.
    it.state |= flags & (MF_GRAYED | MF_DISABLED);
    if (flags & MF_CHECKED) it.state |= MFS_CHECKED;
    if (flags & MF_HILITE) it.state |= MFS_HILITE;
    *out = std::move(it);
    return true;
}

// Reverses the state handling of ItemFromFlags. A default mark (MFS_DEFAULT) is not reported.
UINT StateAsFlags(const MenuItem& it) {
    UINT f = 0;
    f |= it.state & (MF_GRAYED | MF_DISABLED);
    if (it.state & MFS_CHECKED) f |= MF_CHECKED;
    if (it.state & MFS_HILITE) f |= MF_HILITE;
    return f;
}

}  // namespace

HMENU CreatePopupMenu() { return MenuTable::Get().Create(true); }
HMENU CreateMenu() { return MenuTable::Get().Create(false); }

BOOL DestroyMenu(HMENU menu) {
    if (!MenuTable::Get().Destroy(menu)) {
        SetLastError(kErrorInvalidMenuHandle);
        return FALSE;
    }
    return TRUE;
}

BOOL IsMenu(HMENU menu) { return MenuTable::Get().Find(menu) ? TRUE : FALSE; }

// The item is added only once it is complete, so a failure leaves the menu unchanged. Ids are not
// checked for duplicates.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem) {
    Menu* m = FindMenu(menu);
    if (!m) return FALSE;
    MenuItem it;
    if (!ItemFromFlags(flags, idNewItem, newItem, &it)) return FALSE;
    m->items.push_back(std::move(it));
    return TRUE;
}

BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info) {
    Menu* m = FindMenu(menu);
    if (!m || !info) return FALSE;
    // The end is the fallback: an id not found in this menu appends, and position 9 in a menu of
    // three items becomes 3.
    size_t at = m->items.size();
    if (byPosition) {
        at = std::min<size_t>(item, m->items.size());
    } else {
        for (size_t i = 0; i < m->items.size(); ++i)
            if (m->items[i].id == item) {
                at = i;
                break;
            }
    }
    // An empty item goes in first so that SetMenuItemInfoW can fill it by position. If that fails,
    // for example on an unknown submenu handle, it is taken out again.
    m->items.insert(m->items.begin() + static_cast<long>(at), MenuItem());
    if (!SetMenuItemInfoW(menu, static_cast<UINT>(at), TRUE, info)) {
        m = MenuTable::Get().Find(menu);
        if (m) m->items.erase(m->items.begin() + static_cast<long>(at));
        return FALSE;
    }
    return TRUE;
}

// Detaches the item only. A submenu it held is not destroyed and can be used again, unlike with
// DeleteMenu.
BOOL RemoveMenu(HMENU menu, UINT item, UINT flags) {
    HMENU owner = nullptr;
    int pos = -1;
    if (!FindMenu(menu)) return FALSE;
    // The search also reports which menu holds the item and where; the erase goes by that owner
    // rather than by `menu`.
    if (!MenuTable::Get().FindItem(menu, item, (flags & MF_BYPOSITION) != 0, &owner, &pos)) return FALSE;
    Menu* m = MenuTable::Get().Find(owner);
    m->items.erase(m->items.begin() + pos);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT item, UINT flags) {
    HMENU owner = nullptr;
    int pos = -1;
    if (!FindMenu(menu)) return FALSE;
    MenuItem* it = MenuTable::Get().FindItem(menu, item, (flags & MF_BYPOSITION) != 0, &owner, &pos);
    if (!it) return FALSE;
    // Copied before the erase, which leaves `it` dangling. The submenu is destroyed last, when the
    // removed item no longer refers to it.
    HMENU sub = it->sub;
    Menu* m = MenuTable::Get().Find(owner);
    m->items.erase(m->items.begin() + pos);
    if (sub) MenuTable::Get().Destroy(sub);
    return TRUE;
}

// Returns -1 for a bad handle, which sets it apart from an empty menu's 0.
int GetMenuItemCount(HMENU menu) {
    Menu* m = FindMenu(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

// A popup item gives the same value as a bad handle or position, so its stored id is not exposed
// here.
UINT GetMenuItemID(HMENU menu, int pos) {
    Menu* m = MenuTable::Get().Find(menu);
    if (!m || pos < 0 || static_cast<size_t>(pos) >= m->items.size()) return 0xFFFFFFFF;
    const MenuItem& it = m->items[static_cast<size_t>(pos)];
    return it.sub ? 0xFFFFFFFF : it.id;
}

// Null means either a bad handle or position, or an item without a submenu.
HMENU GetSubMenu(HMENU menu, int pos) {
    Menu* m = MenuTable::Get().Find(menu);
    if (!m || pos < 0 || static_cast<size_t>(pos) >= m->items.size()) return nullptr;
    return m->items[static_cast<size_t>(pos)].sub;
}

// Writes only the fields that fMask asks for; the others keep what the caller had in them.
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info) {
    if (!info) return FALSE;
    MenuItem* it = FindItem(menu, item, byPosition != FALSE);
    if (!it) return FALSE;
    UINT mask = info->fMask;
    if (mask & (MIIM_FTYPE | MIIM_TYPE)) info->fType = it->type;
    if (mask & MIIM_STATE) info->fState = it->state;
    if (mask & MIIM_ID) info->wID = it->id;
    if (mask & MIIM_SUBMENU) info->hSubMenu = it->sub;
    if (mask & MIIM_DATA) info->dwItemData = it->data;
    if (mask & MIIM_CHECKMARKS) info->hbmpChecked = info->hbmpUnchecked = nullptr;
    if (mask & MIIM_BITMAP) info->hbmpItem = nullptr;
    // MIIM_TYPE asks for type and text together, but yields text only for items that are neither
    // owner-drawn nor separators. MIIM_STRING asks for it regardless.
    bool wantString = (mask & MIIM_STRING) || ((mask & MIIM_TYPE) && !(it->type & (MFT_OWNERDRAW | MFT_SEPARATOR)));
    if (wantString) {
        UINT len = static_cast<UINT>(it->text.size());
        // On entry cch is the buffer size with its zero, on return the length without it. "Open"
        // with cch 3 copies "Op" and sets 2. With no buffer cch becomes 4, so a caller can ask
        // first and allocate one more.
        if (info->dwTypeData && info->cch > 0) {
            UINT n = std::min(len, info->cch - 1);
            std::wmemcpy(info->dwTypeData, it->text.data(), n);
            info->dwTypeData[n] = 0;
            info->cch = n;
        } else {
            info->cch = len;
        }
    }
    return TRUE;
}

BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info) {
    if (!info) return FALSE;
    MenuItem* it = FindItem(menu, item, byPosition != FALSE);
    if (!it) return FALSE;
    UINT mask = info->fMask;
    if (mask & MIIM_SUBMENU) {
        // Checked before any field is written, so a bad handle changes nothing. A null handle
        // detaches the submenu without destroying it.
        if (info->hSubMenu && !MenuTable::Get().Find(info->hSubMenu)) return FALSE;
        it->sub = info->hSubMenu;
    }
    if (mask & (MIIM_FTYPE | MIIM_TYPE)) it->type = info->fType & (MFT_OWNERDRAW | MFT_SEPARATOR);
    // Replaces the whole state: passing only MFS_CHECKED also ends graying and highlighting.
    if (mask & MIIM_STATE) it->state = info->fState & (MFS_GRAYED | MFS_CHECKED | MFS_HILITE | MFS_DEFAULT);
    if (mask & MIIM_ID) it->id = info->wID;
    if (mask & MIIM_DATA) it->data = info->dwItemData;
    bool setString = (mask & MIIM_STRING) || ((mask & MIIM_TYPE) && !(info->fType & (MFT_OWNERDRAW | MFT_SEPARATOR)));
    // The text is read up to its zero, cch is not consulted, and a null pointer clears it.
    if (setString) it->text = info->dwTypeData ? info->dwTypeData : L"";
    return TRUE;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = FindItem(menu, item, (flags & MF_BYPOSITION) != 0);
    if (!it) return 0xFFFFFFFF;
    UINT old = StateAsFlags(*it) & (MF_GRAYED | MF_DISABLED);
    // MFS_GRAYED covers both the grayed and the disabled bit, so flags with neither enable the
    // item. The old state was read above, before this change.
    it->state = (it->state & ~static_cast<UINT>(MFS_GRAYED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = FindItem(menu, item, (flags & MF_BYPOSITION) != 0);
    if (!it) return 0xFFFFFFFF;
    DWORD old = (it->state & MFS_CHECKED) ? MF_CHECKED : MF_UNCHECKED;
    // MF_UNCHECKED is zero, so the absence of MF_CHECKED is what clears the mark.
    if (flags & MF_CHECKED)
        it->state |= MFS_CHECKED;
    else
        it->state &= ~MFS_CHECKED;
    return old;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = FindItem(menu, item, (flags & MF_BYPOSITION) != 0);
    if (!it) return 0xFFFFFFFF;
    UINT f = StateAsFlags(*it) | (it->type & (MF_OWNERDRAW | MF_SEPARATOR));
    if (it->sub) {
        // A popup item: flags in the low byte, the submenu's item count above.
        Menu* sub = MenuTable::Get().Find(it->sub);
        // Capped at 255 to fit eight bits. A plain popup item with three entries returns 0x0310:
        // count 3 above MF_POPUP (0x10).
        UINT count = static_cast<UINT>(sub ? std::min<size_t>(sub->items.size(), 255) : 0);
        f = (f & 0xFF) | MF_POPUP | (count << 8);
    }
    return f;
}

int GetMenuStringW(HMENU menu, UINT item, LPWSTR buf, int max, UINT flags) {
    MenuItem* it = FindItem(menu, item, (flags & MF_BYPOSITION) != 0);
    if (!it) return 0;
    int len = static_cast<int>(it->text.size());
    // Without a buffer the full length is returned, so a caller can size one.
    if (!buf || max <= 0) return len;
    // Leaves room for the zero: "Open" with max 3 gives "Op" and returns 2.
    int n = std::min(len, max - 1);
    std::wmemcpy(buf, it->text.data(), static_cast<size_t>(n));
    buf[n] = 0;
    return n;
}
