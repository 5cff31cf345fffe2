#pragma once
// The skinned popup menu: every context and drop menu of the program. A
// CKtMenuEx wraps a popup menu whose items are all owner-drawn in the
// colour scheme's colours with "Arial" 12 px text; while it is tracked, a
// thread hook cuts the menu windows' border away (a region inset by 2),
// paints a 3-pixel frame through a replaced window procedure and gives
// each menu window a CKtMenuExShadow 2 pixels outside it.
//
// Usage: create the wrapper once and keep it; Create(); AppendItem /
// AppendSeparator / AppendSubMenu; before each showing EnableItemAt /
// CheckItemAt as needed, then
//     UINT cmd = menu->TrackPopup(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, screenX, screenY, owner);
// and act on cmd (0: nothing chosen). The owner window must forward its
// WM_MEASUREITEM and WM_DRAWITEM with CtlType ODT_MENU to KtMenuMeasureItem
// and KtMenuDrawItem. When the owner goes away: Destroy() (if
// GetSafeHmenu() is not null), then delete the wrapper.
//
// State: wrappers are cheap; the menus live in a process-wide registry (an
// in-memory TinyXML document, root "mm", one "me" element per menu with
// "h" = the HMENU and optional "sp" = the wrapper made by GetSubMenu, one
// "i" element per item with "d" = its tagKtMenuItem record and "s" = the
// submenu it opens; all values 64-bit decimal). The registry exists while
// at least one wrapper made by the program exists; destroying the last one
// destroys every menu still registered. Wrappers handed out by GetSubMenu
// belong to the registry. UI thread only; nothing is locked.

#include "Windows.h"
#include "mfc/CObject.h"

#include <memory>
#include <string>

class CWnd;
class TiXmlDocument;

// An item's record, also its item data in the menu: the text it draws,
// owned (null when it has none). Separators have no record.
struct tagKtMenuItem {
    std::unique_ptr<std::wstring> text;
    LPCWSTR GetText() const { return text ? text->c_str() : nullptr; }
};

class CKtMenuEx : public CObject {
    DECLARE_DYNAMIC(CKtMenuEx)

public:
    CKtMenuEx();
    ~CKtMenuEx() override;
    CKtMenuEx(const CKtMenuEx&) = delete;
    CKtMenuEx& operator=(const CKtMenuEx&) = delete;

    // A new popup menu, registered. FALSE without a registry or a menu.
    BOOL Create();
    // id > 0: an item showing `text` ("&" marks its mnemonic; a tab starts
    // the right-aligned part). id <= 0: a separator (disabled, no record).
    void AppendItem(int id, LPCWSTR text);
    void AppendSeparator();
    // An item opening `sub`'s menu. A menu that already opens from some
    // item is copied, and the copy appended. FALSE when either menu is not
    // registered.
    BOOL AppendSubMenu(CKtMenuEx* sub, LPCWSTR text);
    // `item` is a position with MF_BYPOSITION in `flags`, else a command
    // id. Replaces the drawn text (null removes it); the menu string, and
    // so the mnemonic, stays.
    BOOL SetItemText(int item, LPCWSTR text, UINT flags);
    // Replace the item's whole state: enabled or disabled; checked (and
    // so enabled) or not.
    void EnableItemAt(int pos, BOOL enable);
    void CheckItemAt(int pos, BOOL check);
    int GetItemCount();
    UINT GetItemID(int pos);
    // The registry's wrapper for the submenu at `pos` (made on first
    // request); null when there is none or it is not registered.
    CKtMenuEx* GetSubMenu(int pos);
    // Tracks the menu at a screen point; TrackPopupMenu's result (the
    // chosen command with TPM_RETURNCMD), 0 when the handle is not a menu.
    UINT TrackPopup(UINT flags, int x, int y, CWnd* owner);
    // Destroys the menu, its submenus and their records; the handle
    // becomes null.
    void Destroy();
    HMENU GetSafeHmenu() const { return m_hMenu; }

    // The registry document (null while no registry exists), for tests.
    static const TiXmlDocument* RegistryDocument();

private:
    struct RegistryOwned {};
    explicit CKtMenuEx(RegistryOwned);

    HMENU m_hMenu = nullptr;
    bool m_registryOwned = false;
};

// WM_MEASUREITEM of an ODT_MENU item: width of the "Arial" 12 px text
// ("&" not counted) + 35, or + 55 when it holds a tab; 25 high, or 5 for
// a separator (id 0).
void KtMenuMeasureItem(MEASUREITEMSTRUCT* mis);
// WM_DRAWITEM of an ODT_MENU item: background, gutter, highlight,
// separator line, text and check mark, drawn off screen and copied to the
// item rectangle in one go.
void KtMenuDrawItem(DRAWITEMSTRUCT* dis);
