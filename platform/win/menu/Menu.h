#pragma once
// Popup menus: menu handles and their items, and TrackPopupMenu, a modal
// loop over menu windows of class "#32768" (one top-level window per open
// level). UI thread only.
//
// Menu windows are ordinary windows of this layer: every message sent to
// them passes WH_CALLWNDPROC hooks, and their procedure may be replaced
// (GWLP_WNDPROC). Each one keeps a 3-pixel frame inside its rectangle
// (drawn in WM_NCPAINT and for WM_PRINT with PRF_NONCLIENT); the items sit
// inside it, the first at (3, 3). A window is created hidden off the screen,
// then placed and shown in one SetWindowPos, so its first
// WM_WINDOWPOSCHANGED finds it visible and a WM_MOVE follows.
//
// Owner-drawn items (MF_OWNERDRAW) are measured and drawn by the owner
// window given to TrackPopupMenu, through WM_MEASUREITEM and WM_DRAWITEM
// (CtlType ODT_MENU), measured each time their menu opens. Nothing else is
// sent to the owner; without TPM_RETURNCMD the chosen command is posted to
// it as WM_COMMAND.
//
// Handles are small integers (never dereferenced), so a submenu handle
// fits in an item's 32-bit id, as the id of an item that opens a submenu.

#include "WinTypes.h"

// ---- flags of AppendMenu / EnableMenuItem / CheckMenuItem / GetMenuState ----
enum : UINT {
    MF_STRING = 0x0000,
    MF_ENABLED = 0x0000,
    MF_UNCHECKED = 0x0000,
    MF_BYCOMMAND = 0x0000,
    MF_GRAYED = 0x0001,
    MF_DISABLED = 0x0002,
    MF_CHECKED = 0x0008,
    MF_POPUP = 0x0010,
    MF_HILITE = 0x0080,
    MF_OWNERDRAW = 0x0100,
    MF_BYPOSITION = 0x0400,
    MF_SEPARATOR = 0x0800,
};

// ---- MENUITEMINFOW ----
enum : UINT {
    MIIM_STATE = 0x0001,
    MIIM_ID = 0x0002,
    MIIM_SUBMENU = 0x0004,
    MIIM_CHECKMARKS = 0x0008,
    MIIM_TYPE = 0x0010,
    MIIM_DATA = 0x0020,
    MIIM_STRING = 0x0040,
    MIIM_BITMAP = 0x0080,
    MIIM_FTYPE = 0x0100,
};
enum : UINT {
    MFT_STRING = 0x0000,
    MFT_OWNERDRAW = 0x0100,
    MFT_SEPARATOR = 0x0800,
};
enum : UINT {
    MFS_ENABLED = 0x0000,
    MFS_UNCHECKED = 0x0000,
    MFS_GRAYED = 0x0003,
    MFS_DISABLED = 0x0003,
    MFS_CHECKED = 0x0008,
    MFS_HILITE = 0x0080,
    MFS_DEFAULT = 0x1000,
};

struct MENUITEMINFOW {
    UINT cbSize = sizeof(MENUITEMINFOW);
    UINT fMask = 0;
    UINT fType = 0;
    UINT fState = 0;
    UINT wID = 0;
    HMENU hSubMenu = nullptr;
    HBITMAP hbmpChecked = nullptr;
    HBITMAP hbmpUnchecked = nullptr;
    ULONG_PTR dwItemData = 0;
    LPWSTR dwTypeData = nullptr;  // the string (MIIM_STRING / MIIM_TYPE with MFT_STRING)
    UINT cch = 0;                 // GetMenuItemInfoW: buffer size in, length out
    HBITMAP hbmpItem = nullptr;
};

// ---- owner-drawn items ----
enum : UINT { ODT_MENU = 1 };
enum : UINT {
    ODA_DRAWENTIRE = 0x0001,
    ODA_SELECT = 0x0002,
    ODA_FOCUS = 0x0004,
};
enum : UINT {
    ODS_SELECTED = 0x0001,
    ODS_GRAYED = 0x0002,
    ODS_DISABLED = 0x0004,
    ODS_CHECKED = 0x0008,
    ODS_FOCUS = 0x0010,
};

// WM_MEASUREITEM, lParam. The owner sets itemWidth and itemHeight.
struct MEASUREITEMSTRUCT {
    UINT CtlType = 0;   // ODT_MENU
    UINT CtlID = 0;     // 0 for menus
    UINT itemID = 0;    // the item's id (a submenu's handle for an item that opens one)
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    ULONG_PTR itemData = 0;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

// WM_DRAWITEM, lParam. rcItem is in the coordinates of hDC, the menu
// window's DC; hwndItem carries the HMENU.
struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    HDC hDC = nullptr;
    RECT rcItem;
    ULONG_PTR itemData = 0;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

// ---- TrackPopupMenu ----
enum : UINT {
    TPM_LEFTBUTTON = 0x0000,
    TPM_RIGHTBUTTON = 0x0002,
    TPM_LEFTALIGN = 0x0000,
    TPM_CENTERALIGN = 0x0004,
    TPM_RIGHTALIGN = 0x0008,
    TPM_TOPALIGN = 0x0000,
    TPM_VCENTERALIGN = 0x0010,
    TPM_BOTTOMALIGN = 0x0020,
    TPM_NONOTIFY = 0x0080,
    TPM_RETURNCMD = 0x0100,
};
struct TPMPARAMS {
    UINT cbSize = sizeof(TPMPARAMS);
    RECT rcExclude;  // accepted; the placement does not look at it
};

// ---- WM_PRINT ----
constexpr UINT WM_PRINTCLIENT = 0x0318;
enum : LPARAM {
    PRF_CHECKVISIBLE = 0x0001,
    PRF_NONCLIENT = 0x0002,
    PRF_CLIENT = 0x0004,
    PRF_ERASEBKGND = 0x0008,
    PRF_CHILDREN = 0x0010,
    PRF_OWNED = 0x0020,
};

// ---- menus ----
HMENU CreatePopupMenu();
HMENU CreateMenu();
// Destroys the menu and, with it, every submenu its items open.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);

// MF_POPUP: `idNewItem` is the submenu's handle. MF_OWNERDRAW: `newItem` is
// the item data, not a string. MF_SEPARATOR: no text.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem);
BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info);
// Removes an item; DeleteMenu also destroys the submenu it opens.
BOOL RemoveMenu(HMENU menu, UINT item, UINT flags);
BOOL DeleteMenu(HMENU menu, UINT item, UINT flags);

int GetMenuItemCount(HMENU menu);  // -1 for a bad handle
// 0xFFFFFFFF for an item that opens a submenu or a bad position.
UINT GetMenuItemID(HMENU menu, int pos);
HMENU GetSubMenu(HMENU menu, int pos);

// `item` is a position when `byPosition`, else a command id, searched in
// the menu and then in its submenus (depth first).
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info);
BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info);
// MF_BYPOSITION or MF_BYCOMMAND in `flags`. Return the previous state
// (MF_GRAYED | MF_DISABLED bits, or MF_CHECKED), or 0xFFFFFFFF when the item
// does not exist.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// Type and state bits of an item (MF_* values); 0xFFFFFFFF when missing.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// The menu string without terminator length; `buf` may be null to ask.
int GetMenuStringW(HMENU menu, UINT item, LPWSTR buf, int max, UINT flags);

// Shows `menu` with its top-left corner at (x, y) (screen; other corners
// with the TPM_*ALIGN flags), moved to stay on the screen, and tracks the
// mouse and keyboard until an item is chosen or the menu is dismissed.
// With TPM_RETURNCMD returns the chosen id (0 when nothing was chosen),
// else TRUE when something was chosen and WM_COMMAND was posted to `owner`.
// Returns 0 when `menu` or `owner` is not valid or a menu is tracked
// already.
//
// Mouse: hovering highlights (and after a short pause opens a submenu);
// a left click chooses, and the right button too with TPM_RIGHTBUTTON; a
// press outside every menu window dismisses the menu (the press is eaten).
// Keys: Up/Down (skipping disabled items and separators), Home/End,
// Right or Enter opens a submenu, Left or Esc closes one (Esc on the first
// level dismisses), Enter chooses, a letter after "&" in an item's menu
// string chooses that item (or steps through several that share it), Alt
// dismisses. WM_QUIT dismisses the menu and is posted again.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rcIgnored);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params);
// Dismisses the menu being tracked, if any (TrackPopupMenu returns 0).
BOOL EndMenu();
