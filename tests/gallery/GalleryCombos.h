#pragma once
// The gallery's row of combo boxes and link, colour and menu buttons: a
// choice combo box and an editable one with many entries, a link, a colour
// button (its "Fill With" menu) and a menu button with a small menu.

#include "KtUIManager.h"

namespace gallery {

enum : int {
    IDC_COMBO_CHOICE = 385,
    IDC_COMBO_EDITABLE = 386,
    IDC_LINK = 387,
    IDC_COLOR = 388,
    IDC_MENU_BUTTON = 389,
};
// Items of the menu button's menu.
enum : int { ID_MENU_BUTTON_FIRST = 221, ID_MENU_BUTTON_SECOND = 222 };

// Adds the row's controls to `ui`, in one line starting at (x, y).
void AddComboRow(CKtUIManager& ui, int x, int y);

}  // namespace gallery
